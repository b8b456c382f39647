// "Hmiregs" over every local register type, bits and argument kinds, in the
// runtime's engine and installed on a context of the host's own.
#include <cmath>

#include "tests/hostif/test_host.h"
#include "tests/scripts/script_fixture.h"

using namespace paneltest;

namespace {

HmiAddress Local(int type, int offset) { return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset)); }

}  // namespace

TEST_F(ScriptTest, set_and_get_every_local_type) {
  struct Case {
    int type;
    const char *value;     // script literal written
    const char *readBack;  // GetReg's result as text
    double stored;         // the register read by the store
  } cases[] = {
      {LOCAL_1X_BIT, "1", "1", 1},        {LOCAL_0X_BIT, "true", "1", 1},
      {LOCAL_0X_BIT, "0", "0", 0},        {LOCAL_3X_U16, "65535", "65535", 65535},
      {LOCAL_4X_U16, "70000", "4464", 4464},  // ToUint32, low 16 bits
      {LOCAL_4X_U16, "-1", "65535", 65535},
      {LOCAL_4X_I32, "-123456", "-123456", -123456},
      {LOCAL_3X_I32, "2147483647", "2147483647", 2147483647},
      {LOCAL_4X_FLOAT, "1.5", "1.5", 1.5},     {LOCAL_3X_FLOAT, "-0.25", "-0.25", -0.25},
      {LOCAL_4X_DOUBLE, "1e300", "1e+300", 1e300},
      {LOCAL_3X_DOUBLE, "'2.5'", "2.5", 2.5},  // a numeric string converts
      {LOCAL_4X_U16, "'12'", "12", 12},
  };
  int offset = 200;
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
    offset += 10;
    std::string args = "0, " + std::to_string(c.type) + ", " + std::to_string(offset);
    EXPECT_EQ(Eval("Hmiregs.SetReg(" + args + ", " + c.value + ")"), "true");
    EXPECT_EQ(Eval("Hmiregs.GetReg(" + args + ")"), c.readBack);
    EXPECT_DOUBLE_EQ(GetRegisterRealValue(Local(c.type, offset), -1), c.stored);
  }
  // Strings: written with their NUL, read with a length.
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 11, 400, 'hello')"), "true");
  char text[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  GetRegisterValue(Local(LOCAL_4X_STRING, 400), 6, text, 6);
  EXPECT_EQ(std::string(text, 6), std::string("hello\0", 6));
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400, 5)"), "hello");
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400, 3)"), "hel");
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400, 0)"), "");
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400, 1000).length"), "5");
  EXPECT_EQ(Eval("typeof Hmiregs.GetReg(0, 11, 400, 102400)"), "string");  // allowed; the store refuses the span
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400, 200000)"), "false");
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 11, 400)"), "false");
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 10, 400, 12345)"), "true");  // a number written as its text
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 10, 400, 10)"), "12345");
  EXPECT_EQ(Eval("Hmiregs.GetType(0, 7)"), "6");
  EXPECT_EQ(Eval("Hmiregs.GetType(0, 11)"), "7");
}

TEST_F(ScriptTest, bits_and_refused_arguments) {
  SetLocal4X16Register(100, 0x0100);
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 3, 100, 5, 3)"), "true");  // bit 3 := (5 != 0)
  EXPECT_EQ(GetLocal4X16Register(100), 0x0108);
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 3, 100, 8)"), "1");
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 3, 100, 9)"), "0");
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 3, 100, 0, 8)"), "true");
  EXPECT_EQ(GetLocal4X16Register(100), 0x0008);
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 5, 120, 1, 31)"), "true");  // bit 31 of a 32-bit element
  EXPECT_EQ(GetRegisterIntValue(Local(LOCAL_4X_I32, 120), -1), 0x80000000u);
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 5, 120, 31)"), "1");
  EXPECT_EQ(Eval("Hmiregs.SetReg(0, 3, 100, 7, -1)"), "true");  // a negative bit is the whole element
  EXPECT_EQ(GetLocal4X16Register(100), 7);

  const char *refused[] = {
      "Hmiregs.SetReg(0, 3, 100)",            // too few arguments
      "Hmiregs.SetReg(0, 3, -1, 5)",          // offset not an unsigned number
      "Hmiregs.SetReg(0, 3, 1.5, 5)",
      "Hmiregs.SetReg(0, 3, 'abc', 5)",
      "Hmiregs.SetReg(0, 3, 100, 'abc')",     // value not a number
      "Hmiregs.SetReg(0, 3, 100, undefined)",
      "Hmiregs.SetReg(0, 3, 100, {})",
      "Hmiregs.SetReg(0, 3, 10256, 1)",       // outside the area: not written
      "Hmiregs.SetReg(0, 3, 4294967296, 1)",
      "Hmiregs.GetReg(0, 3)",
      "Hmiregs.GetReg(0, 3, null)",
      "Hmiregs.GetReg(0, 3, 20000)",
      "Hmiregs.GetType(0)",
      "Hmiregs.RecipeSetValueToBind(0)",
  };
  for (const char *code : refused) EXPECT_EQ(Eval(code), "false") << code;
  EXPECT_EQ(GetLocal4X16Register(100), 7);
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 40, 1)"), "false");  // a type that cannot be read
  EXPECT_EQ(Eval("Hmiregs.RecipeSetValueToBind(0, 0)"), "-1");  // no recipes in this project
  EXPECT_EQ(Eval("Hmiregs.ExportRdbData(0)"), "-1");            // and no USB stick
}

TEST_F(ScriptTest, hmiregs_on_a_host_context_uses_the_same_store) {
  duk_context *host = duk_create_heap_default();
  ASSERT_NE(host, nullptr);
  EXPECT_NE(js_InitRegisterClass(host, nullptr), nullptr);
  EXPECT_EQ(duk_peval_string(host, "Hmiregs.SetReg(0, 3, 77, 4242) && Hmiregs.GetReg(0, 3, 77)"), 0);
  EXPECT_EQ(duk_get_int(host, -1), 4242);
  duk_pop(host);
  // On another object of that context.
  duk_push_object(host);
  void *holder = duk_get_heapptr(host, -1);
  duk_put_global_string(host, "page");
  EXPECT_NE(js_InitRegisterClass(host, holder), nullptr);
  EXPECT_EQ(duk_peval_string(host, "page.Hmiregs.GetReg(0, 3, 77)"), 0);
  EXPECT_EQ(duk_get_int(host, -1), 4242);
  duk_pop(host);
  duk_destroy_heap(host);
  EXPECT_EQ(Eval("Hmiregs.GetReg(0, 3, 77)"), "4242");
  EXPECT_EQ(js_InitRegisterClass(nullptr, nullptr), nullptr);
}

TEST_F(ScriptTest, open_page_switches_or_shows_a_dialog_through_the_host) {
  TestHost host;
  EXPECT_EQ(Eval("Hmiregs.OpenPage(3)"), "3");
  EXPECT_EQ(host.currentPage(), 3);
  EXPECT_EQ(Eval("Hmiregs.OpenPage('5', true)"), "5");
  EXPECT_EQ(host.Count("showDlgByMainWindow"), 1u);
  EXPECT_EQ(host.currentPage(), 3);
  EXPECT_EQ(Eval("Hmiregs.OpenPage()"), "false");
}
