// Writing frames to the panel's character devices (the buzzer and clock
// controller on "/dev/ttyS5", the 4G modem on "/dev/ttyUSB1").
#pragma once

#include <QByteArray>
#include <QString>

// Opens absPath (under PANEL_ROOT) for reading and writing without making it
// the controlling terminal, checks it is a character device, switches a
// terminal to raw output (binary frames must not have their line feeds
// turned into CR LF) and writes all of bytes. Nothing is ever created: a
// missing device fails. Result: all bytes were written.
bool VekoWriteToDevice(const QString& absPath, const QByteArray& bytes);
// Whether absPath (under PANEL_ROOT) opens for reading.
bool VekoDeviceOpensForReading(const QString& absPath);
