// Users through the user registers 3X 8,200-8,220 and the user functions.
//
// 1. Default user: "Guest" at level 6 after start.
// 2. Login table: names and passwords with quotes and SQL text, full-length
//    fields next to non-empty neighbours, wrong passwords; results 1 / 4, the
//    level in 3X 8,200, a repeated command runs again.
// 3. Add: only below level 2; exists / added / refused; rows checked with the
//    sqlite3 program.
// 4. Delete (only below level 2, like add), password change, and the
//    logged-in name kept apart from the typed one.
#include <cstring>

#include "runtime/widget_notify.h"
#include "tests/services/services_fixture.h"

using namespace paneltest;

namespace {

class Users : public ServicesFixture {
 protected:
  void SetUp() override {
    // One level-protected widget (type byte 0xFF) on page 1, one plain one.
    std::string map;
    auto entry = [&map](int16_t page, uint32_t ctrl, uint32_t addr) {
      char b[WIDGET_ADDR_ENTRY_BYTES] = {0};
      memcpy(b, &page, 2);
      memcpy(b + 4, &ctrl, 4);
      memcpy(b + 8, &addr, 4);
      map.append(b, sizeof b);
    };
    entry(1, 5, 0x00FF0003u);
    entry(1, 6, 0x00030010u);
    root_.WriteFile(WIDGET_ADDR_MAP_FILE, map);
    Start();
    SqlOwn(
        "insert into usertable (usrid,groupid,uname,upwd) values"
        " (1,0,'admin','secret'),"
        " (2,3,'O''Brien','p''w'),"
        " (3,1,'abcdefghijklmnopqrstuvwx','123456789012'),"
        " (4,2,'x'' or ''1''=''1','pw');");
  }
  static std::string NameRegister() {
    char b[USER_NAME_BYTES + 1] = {0};
    GetLocal3XBufferRegister(USERREG_NAME, b, USER_NAME_BYTES);
    return b;
  }
  static int Level() { return GetLocal3X16Register(USERREG_LEVEL); }
};

TEST_F(Users, the_default_user_is_guest_at_level_6) {
  EXPECT_EQ(NameRegister(), "Guest");
  EXPECT_EQ(Level(), USER_DEFAULT_LEVEL);
  char name[8];
  getUserName(name, sizeof name);
  EXPECT_STREQ(name, "Guest");
}

TEST_F(Users, login_table) {
  struct Case {
    std::string name, password;
    int result, level;  // level -1: unchanged
  } cases[] = {
      {"admin", "secret", 0x0100, 0},
      {"admin", "wrong", 0x0400, -1},
      {"admin", "", 0x0400, -1},
      {"O'Brien", "p'w", 0x0100, 3},
      {"O'Brien", "' or '1'='1", 0x0400, -1},
      {"admin", "' or '1'='1", 0x0400, -1},
      {"' or '1'='1", "' or '1'='1", 0x0400, -1},
      {"x' or '1'='1", "pw", 0x0100, 2},  // a name that looks like SQL is still just a name
      {"admin'--", "", 0x0400, -1},
      {"abcdefghijklmnopqrstuvwx", "123456789012", 0x0100, 1},  // both fields full
      {"abcdefghijklmnopqrstuvw", "123456789012", 0x0400, -1},
      {"Admin", "secret", 0x0400, -1},
  };
  for (const Case &c : cases) {
    SetLocal3X16Register(USERREG_LEVEL, 6);
    // The register after the password is the command; full-length texts have
    // no NUL and must not run into it (or into the password after the name).
    EXPECT_EQ(UserCommand(USERCMD_LOGIN, c.name, c.password), c.result) << c.name << " / " << c.password;
    EXPECT_EQ(Level(), c.level < 0 ? 6 : c.level) << c.name;
  }
}

TEST_F(Users, a_login_marks_the_level_protected_widgets_for_refresh) {
  SetCurrentHMIPage(1);
  ASSERT_EQ(g_widgetnum, 2);
  g_widgetlist[0].changed = 0;
  g_widgetlist[1].changed = 0;
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "wrong"), 0x0400);
  EXPECT_EQ(g_widgetlist[0].changed, 0);
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "secret"), 0x0100);
  EXPECT_EQ(g_widgetlist[0].changed, 1);
  EXPECT_EQ(g_widgetlist[1].changed, 0);
}

TEST_F(Users, logout_returns_to_the_default_user) {
  SetCurrentHMIPage(1);
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "secret"), 0x0100);
  EXPECT_EQ(Level(), 0);
  g_widgetlist[0].changed = 0;
  EXPECT_EQ(muser_logout(), 0);
  EXPECT_EQ(Level(), USER_DEFAULT_LEVEL);
  EXPECT_EQ(NameRegister(), "Guest");
  EXPECT_EQ(g_widgetlist[0].changed, 1);
}

TEST_F(Users, the_same_login_command_written_again_runs_again) {
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "secret"), 0x0100);
  SetLocal3X16Register(USERREG_LEVEL, 6);
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "secret"), 0x0100);
  EXPECT_EQ(Level(), 0);
  // Unknown command values are only remembered.
  SetLocal3X16Register(USERREG_COMMAND, 0x33);
  EXPECT_EQ(UserManagerLoop(), 0);
  EXPECT_EQ(GetLocal3X16Register(USERREG_COMMAND), 0x33);
}

TEST_F(Users, add_table) {
  struct Case {
    int level;  // of the logged-in user
    std::string name, password;
    int result;
  } cases[] = {
      {3, "newbie", "pw", 0x0200},           // level 3 may not add
      {2, "newbie", "pw", 0x0200},
      {1, "newbie", "pw", 0x0600},
      {0, "newbie", "other", 0x0500},        // exists
      {0, "R'); drop table usertable", "pw", 0x0600},  // 25 bytes: the register keeps 24
      {0, "O'Brien", "x", 0x0500},
      {0, "", "pw", 0x0200},                 // an empty name is no user
      {0, "abcdefghijklmnopqrstuvwy", "123456789012", 0x0600},
  };
  for (const Case &c : cases) {
    SetLocal3X16Register(USERREG_LEVEL, c.level);
    SetLocal3X16Register(USERREG_ADD_LEVEL, 4);
    EXPECT_EQ(UserCommand(USERCMD_ADD, c.name, c.password), c.result) << c.name;
  }
  EXPECT_EQ(Sqlite3Cli("select groupid,uname,upwd from usertable where usrid > 4 order by usrid;"),
            (std::vector<std::string>{"4|newbie|pw", "4|R'); drop table usertabl|pw",
                                      "4|abcdefghijklmnopqrstuvwy|123456789012"}));
  SetLocal3X16Register(USERREG_LEVEL, 6);
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "R'); drop table usertabl", "pw"), 0x0100);
  EXPECT_EQ(Level(), 4);
}

TEST_F(Users, deleting_needs_the_level_adding_needs) {
  const struct {
    int level, result;
    const char *left;
  } cases[] = {{6, 0x0200, "4"}, {3, 0x0200, "4"}, {2, 0x0200, "4"}, {1, 0x0100, "3"}};
  for (const auto &c : cases) {
    SetLocal3X16Register(USERREG_LEVEL, c.level);
    EXPECT_EQ(UserCommand(USERCMD_DELETE, "admin", ""), c.result) << c.level;
    EXPECT_EQ(Sqlite3Cli("select count(*) from usertable;"), std::vector<std::string>{c.left}) << c.level;
  }
}

// The name typed into 3X 8,202 for a failed login (or for adding a user)
// is not the logged-in user's: records keep naming who is logged in.
TEST_F(Users, the_logged_in_name_is_kept_apart_from_the_typed_name) {
  char name[USER_NAME_BYTES + 1];
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "O'Brien", "p'w"), 0x0100);
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "admin", "wrong"), 0x0400);
  EXPECT_EQ(NameRegister(), "admin");  // what was typed
  getUserName(name, sizeof name);
  EXPECT_STREQ(name, "O'Brien");
  EXPECT_EQ(muser_logout(), 0);
  getUserName(name, sizeof name);
  EXPECT_STREQ(name, "Guest");
}

TEST_F(Users, delete_removes_exactly_the_named_user) {
  SetLocal3X16Register(USERREG_LEVEL, 0);
  EXPECT_EQ(UserCommand(USERCMD_DELETE, "' or '1'='1", ""), 0x0100);
  EXPECT_EQ(Sqlite3Cli("select count(*) from usertable;"), std::vector<std::string>{"4"});
  EXPECT_EQ(UserCommand(USERCMD_DELETE, "O'Brien", ""), 0x0100);
  EXPECT_EQ(Sqlite3Cli("select uname from usertable order by usrid;"),
            (std::vector<std::string>{"admin", "abcdefghijklmnopqrstuvwx", "x' or '1'='1"}));
  EXPECT_EQ(UserCommand(USERCMD_LOGIN, "O'Brien", "p'w"), 0x0400);
}

TEST_F(Users, password_change_table) {
  EXPECT_EQ(SetuserPwd("admin", "wrong", "new"), 1);
  EXPECT_EQ(SetuserPwd("admin", "' or '1'='1", "new"), 1);
  EXPECT_EQ(SetuserPwd("O'Brien", "p'w", "it's new"), 0);
  EXPECT_EQ(Sqlite3Cli("select upwd from usertable where usrid = 2;"), std::vector<std::string>{"it's new"});
  EXPECT_EQ(Sqlite3Cli("select upwd from usertable where usrid = 1;"), std::vector<std::string>{"secret"});
  EXPECT_EQ(muser_login("O'Brien", "it's new"), 3);
  EXPECT_EQ(muser_login("O'Brien", "p'w"), -1);
  EXPECT_EQ(SetuserPwd(nullptr, "a", "b"), 1);
}

}  // namespace
