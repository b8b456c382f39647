// Reply texts of the maintenance commands, in the GBK encoding the reply
// area holds (each line shows the text as characters). A test converts the
// characters with iconv and compares.
#pragma once

namespace panel {

const char kReplySdCount[] = "\xBC\xEC\xB2\xE2\xB5\xBD\xD3\xD0%d\xD5\xC5SD\xBF\xA8\xB2\xE5\xC8\xEB!";  // "检测到有%d张SD卡插入!"
const char kReplyTimeNow[] = "\xB5\xB1\xC7\xB0\xC9\xE8\xB1\xB8\xCA\xB1\xBC\xE4\xA3\xBA%s";  // "当前设备时间：%s"
const char kReplyUsbCount[] = "\xBC\xEC\xB2\xE2\xB5\xBD\xD3\xD0%d\xB8\xF6U\xC5\xCC\xB2\xE5\xC8\xEB!";  // "检测到有%d个U盘插入!"
const char kReplyBeepOn[] = "BEEP\xBF\xAA\xA3\xA1";                                                   // "BEEP开！"
const char kReplyBeepOff[] = "BEEP\xB9\xD8\xA3\xA1";                                                  // "BEEP关！"
const char kReplyBeepNoPort[] = "open /dev/buzzer fail!";
const char kReplyTouchCalibrate[] =
    "\xC7\xEB\xD6\xD8\xD0\xC2\xC9\xCF\xB5\xE7\xBD\xF8\xD0\xD0\xD0\xA3\xD7\xBC\xA3\xA1";  // "请重新上电进行校准！"
const char kReplyPortOpened[] =
    "\xB4\xF2\xBF\xAA%s\xB4\xAE\xBF\xDA\xB3\xC9\xB9\xA6,baud:%s\xA3\xA1";  // "打开%s串口成功,baud:%s！"
const char kReplyPortThreadFailed[] =
    "\xB4\xAE\xBF\xDA\xCF\xDF\xB3\xCC\xB4\xB4\xBD\xA8\xCA\xA7\xB0\xDC\xA3\xA1";  // "串口线程创建失败！"
const char kReplyPortOpenFailed[] = "\xB4\xF2\xBF\xAA\xB4\xAE\xBF\xDA\xCA\xA7\xB0\xDC!";  // "打开串口失败!"
const char kReplyPortClosed[] = "\xB9\xD8\xB1\xD5\xB4\xAE\xBF\xDA\xA3\xA1";                 // "关闭串口！"
const char kReplyIpOk[] = "IP\xC9\xE8\xD6\xC3\xB3\xC9\xB9\xA6!";                          // "IP设置成功!"
const char kReplyIpFailed[] = "IP\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC!";                      // "IP设置失败!"
const char kReplyTimeSet[] = "Set Time:%s";
// A clock text that does not name a valid time, or no co-processor port.
const char kReplyTimeNotSet[] = "Set Time fail:%s";

}  // namespace panel
