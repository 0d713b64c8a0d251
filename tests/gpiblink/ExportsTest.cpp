// The built libgpiblink.so: exactly the documented names are exported (read back from its
// dynamic symbol table), the short names lead to the same code, and a program that loads it
// drives instruments through it.

#include "GpibFixture.h"

#include "gpiblink.h"

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace vork::gpib::test {
namespace {

std::set<std::string> ExpectedExports() {
  std::set<std::string> names = {"debugio488", "IEEE488_FLAGS", "IEEE488_RARRTCSE",
                                 "IEEE488_RARRHOLDOFF"};
#define GPIBLINK_FULL(ret, name, params, args) names.insert("ieee488_" #name);
  GPIBLINK_FUNCTIONS(GPIBLINK_FULL)
#undef GPIBLINK_FULL
#define GPIBLINK_SHORT(ret, name, upper, params) \
  names.insert("_ieee488_" #name);               \
  names.insert("IEEE488_" #upper);
  GPIBLINK_SHORT_FUNCTIONS(GPIBLINK_SHORT)
#undef GPIBLINK_SHORT
  return names;
}

// The defined dynamic symbols of the library, without their version suffix.
std::set<std::string> DynamicSymbols(const std::string& library) {
  std::set<std::string> names;
  const std::string command = "nm -D --defined-only --format=posix '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return names;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string name(line);
    name = name.substr(0, name.find(' '));
    const char type = line[name.size() + 1];
    name = name.substr(0, name.find('@'));
    if (type != 'A') // the version node itself
      names.insert(name);
  }
  ::pclose(pipe);
  return names;
}

TEST(Exports, TheLibraryExportsExactlyTheInterface) {
  const std::set<std::string> expected = ExpectedExports();
  // 33 functions, setabortcheck (how a program's Stop reaches a wait), 22 short forms twice,
  // the diagnostic block and three data exports.
  EXPECT_EQ(expected.size(), 33u + 1u + 22u + 22u + 4u);
  EXPECT_EQ(DynamicSymbols(GPIBLINK_SO), expected);
}

TEST(Exports, TheVersionScriptListsTheSameNames) {
  std::ifstream map(GPIBLINK_MAP);
  std::set<std::string> listed;
  std::string word;
  while (map >> word)
    if (word.size() > 2 && word.back() == ';' && word != "*;")
      listed.insert(word.substr(0, word.size() - 1));
  EXPECT_EQ(listed, ExpectedExports());
}

class LoadedLibrary : public TGpibFixture {
protected:
  void TearDown() override {
    if (Handle)
      ::dlclose(Handle);
    TGpibFixture::TearDown();
  }
  template <typename Fn>
  Fn* Symbol(const char* name) {
    return reinterpret_cast<Fn*>(::dlsym(Handle, name));
  }
  void* Handle = nullptr;
};

TEST_F(LoadedLibrary, ShortNamesAreTheSameFunctions) {
  Handle = ::dlopen(GPIBLINK_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(Handle, nullptr) << ::dlerror();
#define GPIBLINK_SAME(ret, name, upper, params)                                  \
  EXPECT_EQ(::dlsym(Handle, "ieee488_" #name), ::dlsym(Handle, "_ieee488_" #name)); \
  EXPECT_EQ(::dlsym(Handle, "ieee488_" #name), ::dlsym(Handle, "IEEE488_" #upper));
  GPIBLINK_SHORT_FUNCTIONS(GPIBLINK_SAME)
#undef GPIBLINK_SAME
  EXPECT_NE(::dlsym(Handle, "IEEE488_FLAGS"), nullptr);
  EXPECT_EQ(::dlsym(Handle, "_ieee_transmit@12"), nullptr); // no callee-cleaned forms here
}

TEST_F(LoadedLibrary, AProgramTalksToAnInstrumentThroughTheLibrary) {
  // Configure before loading: the library starts on its first call.
  Start(DefaultIni());
  Handle = ::dlopen(GPIBLINK_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(Handle, nullptr) << ::dlerror();
  auto transmit = Symbol<int(const char*, int, int*)>("IEEE488_TRANSMIT");
  auto rarray = Symbol<int(char*, int, int*, int*)>("_ieee488_rarray");
  auto settimeout = Symbol<void(int)>("ieee488_settimeout");
  ASSERT_TRUE(transmit && rarray && settimeout);
  settimeout(500);
  int status = -1;
  transmit("UNT UNL MTA LISTEN 5 DATA '*IDN?' END", 0xFFFF, &status);
  ASSERT_EQ(status, 0);
  transmit("UNT UNL MLA TALK 5", 0xFFFF, &status);
  ASSERT_EQ(status, 0);
  char reply[64] = {};
  int received = 0;
  EXPECT_EQ(rarray(reply, 63, &received, &status), GPIBLINK_END);
  EXPECT_EQ(std::string(reply, static_cast<std::size_t>(received)), "VORK,METER,1,1.0\r\n");
}

} // namespace
} // namespace vork::gpib::test
