// The JSON of component records: the stored form stays what files already hold, and nested
// objects and arrays travel with Windows-1252 text converted only at the JSON boundary.
#include "base/Errors.h"
#include "stream/ComponentProps.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace vork {
namespace {

// Each case builds a record and gives the exact text it has always been stored as.
struct TStoredForm {
  const char* Name;
  std::function<void(TComponentProps&)> Build;
  const char* Json;
};

const TStoredForm kStoredForms[] = {
    {"empty", [](TComponentProps&) {}, "{}"},
    {"keys in byte order",
     [](TComponentProps& p) {
       p.SetNumber("b", 1);
       p.SetBool("B", false);
       p.SetBool("a", true);
     },
     R"({"B":false,"a":true,"b":1})"},
    // Shortest round-trip numbers: integral values without ".0", scientific where shorter.
    {"numbers",
     [](TComponentProps& p) {
       p.SetNumber("Colour", 1000000);
       p.SetNumber("Big", 15000000);
       p.SetNumber("Size", 10);
       p.SetNumber("Tenth", 0.1);
       p.SetNumber("Small", 1e-05);
       p.SetNumber("Neg", -2.5);
       p.SetNumber("Zero", -0.0);
       p.SetNumber("Inf", std::numeric_limits<double>::infinity());
     },
     R"({"Big":1.5e+07,"Colour":1e+06,"Inf":0,"Neg":-2.5,"Size":10,"Small":1e-05,"Tenth":0.1,"Zero":-0})"},
    // Windows-1252 text becomes UTF-8; control characters other than \n \r \t as \u00XX.
    {"text",
     [](TComponentProps& p) {
       p.SetString("FontName", "Arial \xE9\x80");
       p.SetString("Ctl", std::string("a\bb\fc\n\"\\/\x01\0", 11)); // NUL included
     },
     "{\"Ctl\":\"a\\u0008b\\u000cc\\n\\\"\\\\/\\u0001\\u0000\",\"FontName\":\"Arial \xC3\xA9\xE2\x82\xAC\"}"},
    {"minus zero inside text", [](TComponentProps& p) { p.SetString("R", "\"-0"); }, R"({"R":"\"-0"})"},
    // Keys sort by their Windows-1252 bytes (euro 0x80 before e-acute 0xE9), not by UTF-8.
    {"non-ASCII keys",
     [](TComponentProps& p) {
       p.SetNumber("\xE9", 1);
       p.SetNumber("\x80", 2);
     },
     "{\"\xE2\x82\xAC\":2,\"\xC3\xA9\":1}"},
};

TEST(ComponentProps, StoredFormIsKeptByteForByte) {
  for (const TStoredForm& c : kStoredForms) {
    SCOPED_TRACE(c.Name);
    TComponentProps p;
    c.Build(p);
    EXPECT_EQ(p.ToJson(), c.Json);
    // Reading the stored form and writing it again changes nothing.
    EXPECT_EQ(TComponentProps::FromJson(c.Json).ToJson(), c.Json);
  }
}

TEST(ComponentProps, NestedObjectsAndArraysRoundTrip) {
  TComponentProps axis;
  axis.SetString("Title", "Temperature \xB0" "C"); // degree sign in Windows-1252
  axis.SetNumber("Min", -40);
  TComponentProps series1, series2;
  series1.SetString("Name", "T1");
  series2.SetString("Name", "T\xE9");
  series2.SetNumbers("Colours", {255, 65280});
  TComponentProps graph;
  graph.SetObject("LeftAxis", axis);
  graph.SetObjects("Series", {series1, series2});
  graph.SetNumbers("Widths", {64, 80.5});
  graph.SetStrings("Labels", {"x", "\xB5s", ""});

  const std::string json = graph.ToJson();
  EXPECT_EQ(json, "{\"Labels\":[\"x\",\"\xC2\xB5s\",\"\"],"
                  "\"LeftAxis\":{\"Min\":-40,\"Title\":\"Temperature \xC2\xB0" "C\"},"
                  "\"Series\":[{\"Name\":\"T1\"},{\"Colours\":[255,65280],\"Name\":\"T\xC3\xA9\"}],"
                  "\"Widths\":[64,80.5]}");

  const TComponentProps back = TComponentProps::FromJson(json);
  EXPECT_EQ(back.GetObject("LeftAxis").GetString("Title"), "Temperature \xB0" "C");
  EXPECT_EQ(back.GetObject("LeftAxis").GetInt("Min"), -40);
  const std::vector<TComponentProps> series = back.GetObjects("Series");
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[1].GetString("Name"), "T\xE9");
  EXPECT_EQ(series[1].GetNumbers("Colours"), (std::vector<double>{255, 65280}));
  EXPECT_EQ(back.GetNumbers("Widths"), (std::vector<double>{64, 80.5}));
  EXPECT_EQ(back.GetStrings("Labels"), (std::vector<std::string>{"x", "\xB5s", ""}));
  EXPECT_EQ(back.ToJson(), json);
}

TEST(ComponentProps, OtherKindsReadAsDefaultsAndKeepPositions) {
  const TComponentProps p = TComponentProps::FromJson(
      R"({"Obj":[1],"Nums":[1,"x",true,null,3],"Strs":["a",2,"c"],"List":[{"A":1},7,{"A":2}],"N":"5","S":5})");
  EXPECT_TRUE(p.GetObject("Obj").Empty());
  EXPECT_TRUE(p.GetObject("Missing").Empty());
  EXPECT_EQ(p.GetNumbers("Nums"), (std::vector<double>{1, 0, 0, 0, 3}));
  EXPECT_EQ(p.GetStrings("Strs"), (std::vector<std::string>{"a", "", "c"}));
  const std::vector<TComponentProps> list = p.GetObjects("List");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].GetInt("A"), 1);
  EXPECT_TRUE(list[1].Empty());
  EXPECT_EQ(list[2].GetInt("A"), 2);
  EXPECT_TRUE(p.GetNumbers("N").empty());
  EXPECT_EQ(p.GetInt("N", 9), 9);
  EXPECT_EQ(p.GetString("S", "d"), "d");
}

TEST(ComponentProps, RefusesWhatIsNotAnObject) {
  const std::string tooDeep = "{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}";
  for (const std::string& bad :
       {std::string("[1]"), std::string("\"x\""), std::string("{"), std::string("{\"a\":1} x"),
        std::string("{\"a\":01}"), std::string("{\"a\":\"\xFF\"}"), std::string(1000, '{'), tooDeep}) {
    SCOPED_TRACE(bad.substr(0, 40));
    EXPECT_THROW(TComponentProps::FromJson(bad), EReadError);
  }
  // 64 levels below the record are accepted.
  const std::string deepest = "{\"a\":" + std::string(64, '[') + std::string(64, ']') + "}";
  EXPECT_EQ(TComponentProps::FromJson(deepest).ToJson(), deepest);
}

} // namespace
} // namespace vork
