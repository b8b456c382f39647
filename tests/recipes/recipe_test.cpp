// Recipe databases through the register store: command sequences give the
// expected file bytes, registers and results, and a restart reads the same
// data back; selections, refusals, bound registers, the 3X 8,300 interface
// and the USB import/export.
#include <sys/stat.h>

#include <filesystem>

#include "runtime/services/script_engine.h"
#include "tests/recipes/recipe_fixture.h"

using namespace paneltest;

TEST_F(RecipeTest, definitions_give_names_sizes_and_types) {
  Start();
  EXPECT_EQ(GetRecipeDBNum(), 5);
  EXPECT_EQ(GetRecipeDBItemNum(0), 4);
  EXPECT_STREQ(GetRecipeDBName(0), "Bread");
  EXPECT_STREQ(GetRecipeDBItemName(0, 2), "s");
  EXPECT_EQ(GetRecipeDBItemNum(1), 1);  // counted from the item children
  EXPECT_EQ(GetRegisterElementSize(RecipeAddr(0, 2)), 8);
  EXPECT_EQ(GetRegisterStandardType(RecipeAddr(0, 1)), STD_FLOAT);
  EXPECT_EQ(GetRegisterStandardType(RecipeAddr(0, 1021)), STD_INT16);
  EXPECT_EQ(GetRegisterElementSize(RecipeAddr(0, 1023)), 2);
  EXPECT_EQ(GetRecipeDBItemDataType(0, 4), -1);  // item9 lies beyond num="4"
  EXPECT_EQ(GetRecipeDBItemSize(0, 4), 0);
  EXPECT_EQ(GetRecipeDBItemNum(2), 0);  // database 3 is not defined
  // Startup status registers: database 0, record 0, no records.
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_DB), 0);
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_RECORD), 0);
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 0);
}

TEST_F(RecipeTest, command_sequence_gives_file_bytes_results_and_survives_restart) {
  Start();
  const BreadRecord r0 = Rec(7, 1.5f, "abc", 70), r1 = Rec(-8, 2.25f, "longtext", 80), r0b = Rec(9, -3.0f, "x", 90);
  // Reading the record count of an empty database is a value (0), not a failure.
  int16_t v = -1;
  EXPECT_EQ(GetRegisterValue(RecipeAddr(0, RECIPE_ITEM_RECORDS), 1, &v, 2), 2);
  EXPECT_EQ(v, 0);

  FillBuffer(r0);
  EXPECT_EQ(Buffer(), r0.Bytes());
  EXPECT_EQ(Command(0, RECIPE_CMD_APPEND), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(0, 0) + r0.Bytes());  // 4-byte header and one record
  FillBuffer(r1);
  EXPECT_EQ(Command(0, RECIPE_CMD_APPEND), RECIPE_DONE);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RECORDS), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_SELECT), 0);

  // Selecting record 0 loads it; editing the buffer and overwriting stores it.
  EXPECT_EQ(WritePseudo(0, RECIPE_ITEM_SELECT, 0), 2);
  EXPECT_EQ(Buffer(), r0.Bytes());
  FillBuffer(r0b);
  EXPECT_EQ(Command(0, RECIPE_CMD_OVERWRITE), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(0, 0) + r0b.Bytes() + r1.Bytes());

  // Select record 1: only the header word changes.
  EXPECT_EQ(WritePseudo(0, RECIPE_ITEM_SELECT, 1), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RESULT), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(1, 0) + r0b.Bytes() + r1.Bytes());
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_RECORD), 1);  // the status registers follow
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 2);

  Restart();
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RECORDS), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_SELECT), 1);
  EXPECT_EQ(Buffer(), r1.Bytes());
  char text[32];
  EXPECT_GT(GetRecipeDBItemPrintData(0, 0, 1, "%.2f", text, sizeof text), 0);
  EXPECT_STREQ(text, "-3.00");
  EXPECT_GT(GetRecipeDBItemPrintData(0, 1, 2, "ignored", text, sizeof text), 0);
  EXPECT_STREQ(text, "longtext");  // 8 bytes without NUL still end
  EXPECT_EQ(GetRecipeDBItemPrintData(0, 2, 0, "%d", text, sizeof text), -1);

  // Delete the current record (1): the rest closes up, record 0 current.
  EXPECT_EQ(Command(0, RECIPE_CMD_DELETE), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(0, 0) + r0b.Bytes());
  EXPECT_EQ(Buffer(), r0b.Bytes());
  // Delete the last one: no records, buffer zeroed; then nothing to clear.
  EXPECT_EQ(Command(0, RECIPE_CMD_DELETE), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(0, 0));
  EXPECT_EQ(Buffer(), std::string(kBreadLen, '\0'));
  EXPECT_EQ(Command(0, RECIPE_CMD_CLEAR), RECIPE_FAILED);
  EXPECT_EQ(Command(0, RECIPE_CMD_OVERWRITE), RECIPE_FAILED);
  EXPECT_EQ(Command(0, RECIPE_CMD_DELETE), RECIPE_FAILED);
  EXPECT_EQ(Command(0, 9), 0);  // not one of the commands: nothing changes
  EXPECT_EQ(WritePseudo(0, RECIPE_ITEM_RECORDS, 3), 0);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RESULT), RECIPE_NOT_A_COMMAND);

  // Clear after two appends.
  FillBuffer(r1);
  Command(0, RECIPE_CMD_APPEND);
  Command(0, RECIPE_CMD_APPEND);
  EXPECT_EQ(Command(0, RECIPE_CMD_CLEAR), RECIPE_DONE);
  EXPECT_EQ(DataFile(0), Header(0, 0));
  Restart();
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RECORDS), 0);
}

TEST_F(RecipeTest, refusals_never_touch_missing_storage) {
  Start();
  int16_t v = 5;
  struct Case {
    int db, item;
  } cases[] = {{2, 0},   // not defined
               {3, 0},   // after the gap: defined, no buffer
               {3, RECIPE_ITEM_COMMAND},
               {0, 4},   // beyond the item count
               {0, 1019},
               {8, 0},   // number beyond "num": ignored
               {63, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "db " << c.db << " item " << c.item);
    EXPECT_EQ(SetRegisterValue(RecipeAddr(c.db, c.item), 1, &v, 2), 0);
    EXPECT_EQ(GetRegisterValue(RecipeAddr(c.db, c.item), 1, &v, 2), 0);
  }
  EXPECT_STREQ(GetRecipeDBName(3), "AfterGap");
  EXPECT_EQ(GetRecipeDBRecordNumber(3), 0);
  EXPECT_EQ(SetRecipeDBCurrentRecord(3, 0), -1);
  EXPECT_EQ(SetRecipeDBCurrentRecord(0, 0), -1);  // no records yet
  FillBuffer(Rec(1, 1, "a", 1));
  Command(0, RECIPE_CMD_APPEND);
  EXPECT_EQ(WritePseudo(0, RECIPE_ITEM_SELECT, 5), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RESULT), RECIPE_FAILED);
  EXPECT_EQ(WritePseudo(0, RECIPE_ITEM_SELECT, -1), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_RESULT), RECIPE_FAILED);
  EXPECT_EQ(SetRecipeDBCurrentRecord(0, 0), 0);
  // A write shorter than the pseudo-item does nothing.
  uint8_t one = RECIPE_CMD_CLEAR;
  SetRegisterValue(RecipeAddr(0, RECIPE_ITEM_COMMAND), 1, &one, 1);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 1);
  EXPECT_FALSE(root_.Exists(FileOf(3)));
}

TEST_F(RecipeTest, files_are_rewritten_only_on_change_and_a_failed_write_keeps_the_old_one) {
  Start();
  FillBuffer(Rec(1, 1, "a", 1));
  Command(0, RECIPE_CMD_APPEND);
  FillBuffer(Rec(2, 2, "b", 2));
  Command(0, RECIPE_CMD_APPEND);
  const ino_t before = Inode(0);
  // A selection rewrites the header word in place, not the file.
  WritePseudo(0, RECIPE_ITEM_SELECT, 1);
  WritePseudo(0, RECIPE_ITEM_SELECT, 0);
  EXPECT_EQ(Inode(0), before);
  // Overwriting with the same bytes writes nothing.
  EXPECT_EQ(Command(0, RECIPE_CMD_OVERWRITE), RECIPE_DONE);
  EXPECT_EQ(Inode(0), before);
  const std::string old = DataFile(0);

  // The temporary file cannot be created: the command fails, file and
  // records stay as they were, and the next command after the fault works.
  std::filesystem::create_directories(root_.At(FileOf(0) + ".tmp"));
  std::filesystem::create_directories(root_.At(FileOf(0) + ".tmp/keep"));
  FillBuffer(Rec(3, 3, "c", 3));
  EXPECT_EQ(Command(0, RECIPE_CMD_APPEND), RECIPE_FAILED);
  EXPECT_EQ(DataFile(0), old);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 2);
  EXPECT_EQ(RecipeUpdateFromBind(0, 0), -1);
  std::filesystem::remove_all(root_.At(FileOf(0) + ".tmp"));
  EXPECT_EQ(Command(0, RECIPE_CMD_APPEND), RECIPE_DONE);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 3);
}

TEST_F(RecipeTest, partial_record_in_the_file_is_ignored_and_a_bad_selection_falls_back_to_zero) {
  BreadRecord r = Rec(4, 4, "d", 4);
  root_.WriteFile(FileOf(0), Header(9, 0x1234) + r.Bytes() + r.Bytes() + std::string(5, 'z'));
  Start();
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 2);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_SELECT), 0);
  EXPECT_EQ(Buffer(), r.Bytes());
  WritePseudo(0, RECIPE_ITEM_SELECT, 1);
  EXPECT_EQ(DataFile(0), Header(1, 0x1234) + r.Bytes() + r.Bytes());  // the tag is kept, the tail dropped
}

TEST_F(RecipeTest, status_registers_select_and_run_commands) {
  Start();
  for (int i = 0; i < 3; ++i) {
    FillBuffer(Rec(static_cast<int16_t>(10 + i), 0, "", 0));
    Command(0, RECIPE_CMD_APPEND);
  }
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 3);
  // Select record 2 through 3X 8,301.
  SetLocal3X16Register(SYSREG_RECIPE_RECORD, 2);
  HMIRecipePeriodLoop();
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_SELECT), 2);
  EXPECT_EQ(static_cast<int16_t>(GetRegisterIntValue(RecipeAddr(0, 0), -1)), 12);
  EXPECT_EQ(DataFile(0).substr(0, 4), Header(2, 0));
  // Record 5 of 3: the register reverts.
  SetLocal3X16Register(SYSREG_RECIPE_RECORD, 5);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_RECORD), 2);
  // Command 2 through 3X 8,302 -> result 10; writing 2 again runs it again.
  SetRegisterIntValue(RecipeAddr(0, 0), -1, 99);
  SetLocal3X16Register(SYSREG_RECIPE_COMMAND, RECIPE_CMD_OVERWRITE);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COMMAND), RECIPE_DONE);
  EXPECT_EQ(CheckRecipeDbChanged(0), 3);
  EXPECT_EQ(CheckRecipeDbChanged(0), -1);  // once
  SetRegisterIntValue(RecipeAddr(0, 0), -1, 98);
  SetLocal3X16Register(SYSREG_RECIPE_COMMAND, RECIPE_CMD_OVERWRITE);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COMMAND), RECIPE_DONE);
  int16_t stored;
  memcpy(&stored, DataFile(0).data() + 4 + 2 * kBreadLen, 2);
  EXPECT_EQ(stored, 98);
  // Delete through the register: count follows.
  SetLocal3X16Register(SYSREG_RECIPE_COMMAND, RECIPE_CMD_DELETE);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 2);
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_RECORD), 0);
  // Switch to database 2 (index 1): its selection and count are published.
  SetLocal3X16Register(SYSREG_RECIPE_DB, 1);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 0);
  // A database that does not exist changes nothing.
  SetLocal3X16Register(SYSREG_RECIPE_DB, 2);
  SetLocal3X16Register(SYSREG_RECIPE_COMMAND, RECIPE_CMD_CLEAR);
  HMIRecipePeriodLoop();
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COMMAND), RECIPE_CMD_CLEAR);
}

TEST_F(RecipeTest, records_copy_to_and_from_bound_registers) {
  Start();
  FillBuffer(Rec(-5, 2.5f, "hello", 300));
  Command(0, RECIPE_CMD_APPEND);
  FillBuffer(Rec(6, 7.5f, "abcdefgh", 7));
  Command(0, RECIPE_CMD_APPEND);
  EXPECT_EQ(RecipeSetValueToBind(0, 1), 0);
  EXPECT_EQ(GetLocal4X16Register(100), 6);
  EXPECT_FLOAT_EQ(static_cast<float>(GetRegisterRealValue(Local(LOCAL_4X_FLOAT, 110), -1)), 7.5f);
  char text[16] = {0};
  GetRegisterValue(Local(LOCAL_4X_STRING, 120), 10, text, 10);
  EXPECT_STREQ(text, "abcdefgh");  // 8 bytes then its NUL
  EXPECT_FLOAT_EQ(static_cast<float>(GetRegisterRealValue(Local(LOCAL_4X_FLOAT, 130), -1)), 7.0f);
  EXPECT_EQ(Pseudo(0, RECIPE_ITEM_SELECT), 0);  // the selection is untouched
  EXPECT_EQ(RecipeSetValueToBind(0, 7), 0);     // out of range: nothing copied
  EXPECT_EQ(RecipeSetValueToBind(2, 0), -1);

  // The other way: registers into record 0.
  SetLocal4X16Register(100, static_cast<int>(static_cast<uint16_t>(-42)));
  SetRegisterRealValue(Local(LOCAL_4X_FLOAT, 110), -1, -0.5);
  SetRegisterValue(Local(LOCAL_4X_STRING, 120), 4, "xyz", 4);
  SetRegisterRealValue(Local(LOCAL_4X_FLOAT, 130), -1, 1234.0);
  EXPECT_EQ(RecipeUpdateFromBind(0, 0), 0);
  BreadRecord expect = Rec(-42, -0.5f, "xyz", 1234);
  memcpy(expect.s + 4, "lo\0", 3);  // bytes after the string's NUL: the string item is read with its size
  std::string file = DataFile(0);
  EXPECT_EQ(file.substr(4, 6), expect.Bytes().substr(0, 6));
  EXPECT_EQ(std::string(file.c_str() + 10), "xyz");
  EXPECT_EQ(file.substr(18, 2), expect.Bytes().substr(14, 2));
  EXPECT_EQ(Buffer().substr(0, 2), file.substr(4, 2));  // record 0 is current: the buffer follows
  EXPECT_EQ(RecipeUpdateFromBind(0, 9), -1);
}

TEST_F(RecipeTest, export_and_import_through_usb_storage) {
  Start();
  FillBuffer(Rec(1, 1, "one", 1));
  Command(0, RECIPE_CMD_APPEND);
  FillBuffer(Rec(2, 2, "two", 2));
  Command(0, RECIPE_CMD_APPEND);
  WritePseudo(0, RECIPE_ITEM_SELECT, 1);
  const std::string usbFile = "/media/usb/hmi/rdb001.dat";
  EXPECT_EQ(ExportRdbData(1), -2);  // no records
  EXPECT_EQ(ExportRdbData(2), -2);  // not defined
  ASSERT_EQ(ExportRdbData(0), 0);
  EXPECT_EQ(root_.ReadFile(usbFile), DataFile(0));

  // An edited file with the same layout comes back in; the selection stays.
  BreadRecord n0 = Rec(10, 10, "ten", 10), n1 = Rec(11, 11, "eleven", 11), n2 = Rec(12, 12, "twelve", 12);
  root_.WriteFile(usbFile, Header(0, 0) + n0.Bytes() + n1.Bytes() + n2.Bytes());
  ASSERT_EQ(ImportRdbData(0), 0);
  EXPECT_EQ(DataFile(0), Header(1, 0) + n0.Bytes() + n1.Bytes() + n2.Bytes());
  EXPECT_EQ(Buffer(), n1.Bytes());
  EXPECT_EQ(GetLocal3X16Register(SYSREG_RECIPE_COUNT), 3);

  // Layout mismatches are refused and change nothing.
  const std::string kept = DataFile(0);
  root_.WriteFile(usbFile, Header(0, 7) + n0.Bytes());  // another tag
  EXPECT_EQ(ImportRdbData(0), -2);
  root_.WriteFile(usbFile, Header(0, 0) + n0.Bytes() + "abc");  // records of another length
  EXPECT_EQ(ImportRdbData(0), -2);
  root_.WriteFile(usbFile, "x");
  EXPECT_EQ(ImportRdbData(0), -2);
  EXPECT_EQ(DataFile(0), kept);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 3);
  EXPECT_EQ(ImportRdbData(20), -1);  // no such file on the stick
  root_.WriteFile("/media/usb/hmi/rdb004.dat", Header(0, 0));
  EXPECT_EQ(ImportRdbData(3), -3);   // after the gap
  root_.WriteFile("/media/usb/hmi/rdb009.dat", Header(0, 0));
  EXPECT_EQ(ImportRdbData(8), -2);   // beyond the databases

  // Without a USB stick.
  root_.WriteFile(MOUNT_TABLE_FILE, "/dev/mmcblk0p1 /media/sdcard vfat rw 0 0\n");
  EXPECT_EQ(ExportRdbData(0), -1);
  EXPECT_EQ(ImportRdbData(0), -1);
}

TEST_F(RecipeTest, scripts_reach_recipe_items_and_commands) {
  Start();
  ASSERT_EQ(HMIScriptInit(), 0);
  // Device 255: the offset carries database and item; types come from the item.
  const std::string item0 = std::to_string(RecipeAddr(0, 0) & 0xFFFF);
  const std::string item1 = std::to_string(RecipeAddr(0, 1) & 0xFFFF);
  const std::string item2 = std::to_string(RecipeAddr(0, 2) & 0xFFFF);
  const std::string cmd = std::to_string(RecipeAddr(0, RECIPE_ITEM_COMMAND) & 0xFFFF);
  EXPECT_EQ(HMIEvaluateJavaAttrScript(("Hmiregs.SetReg(255, 0, " + item0 + ", -300);"
                                       "Hmiregs.SetReg(255, 0, " + item1 + ", 0.75);"
                                       "Hmiregs.SetReg(255, 0, " + item2 + ", 'pie');"
                                       "Hmiregs.SetReg(255, 0, " + cmd + ", 1);"
                                       "if (Hmiregs.GetReg(255, 0, " + item0 + ") !== -300) throw 1;"
                                       "if (Hmiregs.GetReg(255, 0, " + item1 + ") !== 0.75) throw 2;"
                                       "if (Hmiregs.GetReg(255, 0, " + item2 + ", 8) !== 'pie') throw 3;"
                                       "if (Hmiregs.RecipeSetValueToBind(0, 0) !== 0) throw 4;")
                                          .c_str()),
            0);
  EXPECT_EQ(GetRecipeDBRecordNumber(0), 1);
  EXPECT_EQ(static_cast<int16_t>(GetLocal4X16Register(100)), -300);
  HMIScriptUninit();
}
