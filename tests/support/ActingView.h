#pragma once
// A dialog view for presenter tests: acts on the open dialog as the user would, then cancels
// when OK did not close it. Views that record where the presenter sends the focus push a
// name per call onto Focus.

#include "experiment/ExperimentHost.h"

#include <functional>
#include <string>
#include <vector>

namespace vork::test {

template <class View, class Presenter>
class TActingView : public View {
public:
  std::function<void(Presenter&)> Act;
  std::vector<std::string> Focus;
  void ShowModal(Presenter& presenter) override {
    Act(presenter);
    if (presenter.ModalResult() == mrNone) presenter.CancelClicked();
  }
};

} // namespace vork::test
