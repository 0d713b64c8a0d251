// The output-file (.opt) reader over any bytes. A file either becomes a window or is
// refused with a filing error; a window read is saved, read back and saved again, which
// must give the same bytes.

#include "base/Errors.h"
#include "outputs/OutputFile.h"
#include "outputs/OutputForm.h"
#include "stream/ReadFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

std::string Saved(vork::TOutputForm& form) {
  static const std::string path = "/tmp/vork-fuzz-opt-" + std::to_string(::getpid()) + ".opt";
  vork::SaveOutputFile(form, path);
  std::ifstream in(path, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ::unlink(path.c_str());
  return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vork;
  std::unique_ptr<TOutputForm> form;
  try {
    TReadFile reader = TReadFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    form = ReadOutputFile(reader);
  } catch (const EFilerError&) {
    return 0;
  }
  const std::string first = Saved(*form);
  TReadFile again = TReadFile::FromBytes(first, "again");
  std::unique_ptr<TOutputForm> back = ReadOutputFile(again);
  if (Saved(*back) != first) std::abort();
  return 0;
}
