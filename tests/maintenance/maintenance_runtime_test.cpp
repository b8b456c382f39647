// Maintenance commands inside a started runtime: the password command over
// the user table, and the serial test's port closed by the runtime's stop.
#include "runtime/maintenance.h"
#include "tests/maintenance/pty_port.h"
#include "tests/services/services_fixture.h"

namespace paneltest {
namespace {

class MaintenanceRuntime : public ServicesFixture {
 protected:
  void SetUp() override {
    Start();
    ASSERT_EQ(0, museradd_user(3, "oper", "old1"));
  }
  static int Run(const std::string &text) {
    return onHMIDebugCommand(text.data(), static_cast<int>(text.size()), 0);
  }
};

TEST_F(MaintenanceRuntime, passwd_set_changes_a_password_with_the_old_one) {
  ASSERT_EQ(1, Run("passwd_set oper;old1;new2"));
  EXPECT_GE(muser_login("oper", "new2"), 0);
  EXPECT_LT(muser_login("oper", "old1"), 0);
}

TEST_F(MaintenanceRuntime, passwd_set_refuses_bad_fields) {
  const char *refused[] = {
      "passwd_set oper;wrong;new2",         // wrong old password
      "passwd_set oper;old1",               // two fields
      "passwd_set ;old1;new2",              // empty name
      "passwd_set oper;;new2",              // empty old
      "passwd_set oper;old1;",              // empty new
      "passwd_set oper;old1;123456789012",  // new password of 12
      "passwd_set oper;old1234567890;new2", // old password of 12
      "passwd_set abcdefghijklmnopqrstuvwx;old1;new2",  // name of 24
  };
  for (const char *text : refused) {
    ASSERT_EQ(1, Run(text)) << text;
    EXPECT_GE(muser_login("oper", "old1"), 0) << text;
  }
}

TEST_F(MaintenanceRuntime, runtime_stop_closes_the_serial_test) {
  PtyPort port(root_.path(), "/dev/ttyS2");
  ASSERT_TRUE(port.ok());
  ASSERT_EQ(1, Run("comopen:ttyS2:9600"));
  EXPECT_EQ(0, PanelcoreCleanUp());  // joins the receive thread
  started_ = false;
  ASSERT_EQ(0, PanelcoreInit());
  started_ = true;
  ASSERT_EQ(1, Run("comsend:3"));  // no port open any more
  EXPECT_EQ("", port.Read(1, 200));
}

TEST_F(MaintenanceRuntime, the_running_work_thread_runs_a_coil_request_once) {
  PtyPort port(root_.path(), COPROCESSOR_PORT);
  ASSERT_TRUE(port.ok());
  ASSERT_EQ(0, PanelcoreCleanUp());
  started_ = false;
  ASSERT_EQ(0, PanelcoreInit());  // the work thread cycles this time
  started_ = true;
  char text[200] = "beep_on";
  SetLocal4XBufferRegister(9800, text, sizeof text);
  SetLocal0XRegister(8226, 1);  // no side effect: only the poll sees it
  EXPECT_EQ("5A A5 03 03 FF 05", Hex(port.Read(6)));
  for (int i = 0; i < 400 && GetLocal0XRegister(8226); ++i) PanelSleepMs(5);
  EXPECT_EQ(0, GetLocal0XRegister(8226));
  EXPECT_EQ("", Hex(port.Read(1, 300))) << "once";
}

}  // namespace
}  // namespace paneltest
