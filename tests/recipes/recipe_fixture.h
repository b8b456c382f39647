// A started runtime with a generated recipe definition (three databases and
// a gap before the fourth), the recipe folder under a temporary root, a USB
// stick in the mount table and the work thread stopped: tests drive the
// recipe functions and HMIRecipePeriodLoop themselves.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/panelcore.h"
#include "runtime/registers.h"
#include "runtime/services/recipes.h"
#include "tests/support/temp_root.h"

namespace paneltest {

// Database 1 ("Bread"), 16-byte records:
//   item 0 int16 bound to 4X 100, item 1 float bound to 4X 110 (float),
//   item 2 string[8] bound to 4X 120 (string), item 3 uint16 bound to 4X 130
//   as a float (the value is converted, not the bytes).
// Database 2 ("Cake"): one int32 item, unbound. Database 4 follows a gap.
constexpr int kBreadLen = 16;
constexpr const char *kRecipeFolder = "/var/setting/hmi/recipe";

inline HmiAddress RecipeAddr(int db, int item) {
  return HmiMakeAddress(HMI_DEVICE_RECIPE, 0, static_cast<unsigned>((db << 10) | item));
}
inline HmiAddress Local(int type, int offset) {
  return HmiMakeAddress(0, static_cast<unsigned>(type), static_cast<unsigned>(offset));
}

struct BreadRecord {
  int16_t a = 0;
  float w = 0;
  char s[8] = {0};
  uint16_t n = 0;
  std::string Bytes() const {
    std::string b(kBreadLen, '\0');
    memcpy(&b[0], &a, 2);
    memcpy(&b[2], &w, 4);
    memcpy(&b[6], s, 8);
    memcpy(&b[14], &n, 2);
    return b;
  }
};

inline std::string Header(uint16_t current, uint16_t tag) {
  std::string h(4, '\0');
  memcpy(&h[0], &current, 2);
  memcpy(&h[2], &tag, 2);
  return h;
}

inline std::string RecipeDefinition() {
  char b100[16], b110[16], b120[16], b130[16];
  snprintf(b100, sizeof b100, "x%X", Local(LOCAL_4X_U16, 100));
  snprintf(b110, sizeof b110, "x%X", Local(LOCAL_4X_FLOAT, 110));
  snprintf(b120, sizeof b120, "x%X.3", Local(LOCAL_4X_STRING, 120));  // the bit number is ignored
  snprintf(b130, sizeof b130, "x%X", Local(LOCAL_4X_FLOAT, 130));
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><root><recipedb num=\"5\">") +
         "<recipe1 name=\"Bread\" num=\"4\">"
         "<item1 name=\"a\" datatype=\"2\" size=\"2\" bindaddr=\"" + b100 + "\"/>"
         "<item2 name=\"w\" datatype=\"6\" size=\"4\" bindaddr=\"" + b110 + "\"/>"
         "<item3 name=\"s\" datatype=\"7\" size=\"8\" bindaddr=\"" + b120 + "\"/>"
         "<item4 name=\"n\" datatype=\"3\" size=\"2\" bindaddr=\"" + b130 + "\"/>"
         "<item9 name=\"beyond\" datatype=\"2\" size=\"2\"/>"
         "</recipe1>"
         "<recipe2 name=\"Cake\"><item1 name=\"x\" datatype=\"4\" size=\"4\"/></recipe2>"
         "<recipe4 name=\"AfterGap\"><item1 name=\"y\" datatype=\"2\" size=\"2\"/></recipe4>"
         "<recipe9 name=\"OutOfRange\"><item1 datatype=\"2\" size=\"2\"/></recipe9>"
         "</recipedb></root>";
}

class RecipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.WriteFile(PROJECT_INDEX_FILE,
                    std::string("<?xml version=\"1.0\"?><project><recipedef path=\"/var/setting/hmi/recipe.xml\"/>"
                                "<recipedat path=\"") + kRecipeFolder + "\"/></project>");
    root_.WriteFile("/var/setting/hmi/recipe.xml", RecipeDefinition());
    root_.WriteFile(MOUNT_TABLE_FILE, "/dev/sda1 /media/usb vfat rw 0 0\n");
  }
  void TearDown() override { Stop(); }

  void Start() {
    ASSERT_EQ(PanelcoreInit(), 0);
    HMIStop();  // the test runs the work cycle itself
    started_ = true;
  }
  void Stop() {
    if (started_) PanelcoreCleanUp();
    started_ = false;
  }
  void Restart() {
    Stop();
    Start();
  }

  std::string FileOf(int db) const {
    char name[64];
    snprintf(name, sizeof name, "%s/rdb%03d.dat", kRecipeFolder, db + 1);
    return name;
  }
  std::string DataFile(int db) const { return root_.ReadFile(FileOf(db)); }
  ino_t Inode(int db) const {
    struct stat st{};
    stat(root_.At(FileOf(db)).c_str(), &st);
    return st.st_ino;
  }

  // Pseudo-item and item access the way widgets do it: through the store.
  int Pseudo(int db, int item) { return static_cast<int>(GetRegisterIntValue(RecipeAddr(db, item), -1)); }
  int WritePseudo(int db, int item, int16_t v) { return SetRegisterValue(RecipeAddr(db, item), 1, &v, 2); }
  int Command(int db, int cmd) {
    WritePseudo(db, RECIPE_ITEM_COMMAND, static_cast<int16_t>(cmd));
    return Pseudo(db, RECIPE_ITEM_RESULT);
  }
  void FillBuffer(const BreadRecord &r) {
    SetRegisterIntValue(RecipeAddr(0, 0), -1, static_cast<uint32_t>(static_cast<int32_t>(r.a)));
    SetRegisterRealValue(RecipeAddr(0, 1), -1, r.w);
    SetRegisterValue(RecipeAddr(0, 2), 8, r.s, 8);
    SetRegisterIntValue(RecipeAddr(0, 3), -1, r.n);
  }
  std::string Buffer() {
    std::string b(kBreadLen, '\0');
    GetRegisterValue(RecipeAddr(0, 0), 1, &b[0], 2);
    GetRegisterValue(RecipeAddr(0, 1), 1, &b[2], 4);
    GetRegisterValue(RecipeAddr(0, 2), 8, &b[6], 8);
    GetRegisterValue(RecipeAddr(0, 3), 1, &b[14], 2);
    return b;
  }
 public:
  static BreadRecord Rec(int16_t a, float w, const char *s, uint16_t n) {
    BreadRecord r;
    r.a = a;
    r.w = w;
    memcpy(r.s, s, strnlen(s, sizeof r.s));
    r.n = n;
    return r;
  }

 protected:
  TempRoot root_;
  bool started_ = false;
};

}  // namespace paneltest
