// Reading what the WPA supplicant's command-line client prints, and
// preparing what is handed to it, without a shell or text tools in between.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct VekoWifiNetwork {
  QByteArray ssid;  // the network name as raw bytes
  QString signal;   // signal level as printed (dBm)
};

// "key=value" lines of "status" output.
QMap<QString, QString> VekoParseWpaStatus(const QByteArray& output);
// The networks of "scan_results" output (header line skipped; tab-separated
// bssid, frequency, signal, flags, name). Hidden networks (no name) are left
// out; a name seen twice is listed once.
QList<VekoWifiNetwork> VekoParseScanResults(const QByteArray& output);
// Undoes the supplicant's escaping of names (\\, \", \e, \n, \r, \t, \xNN).
QByteArray VekoWpaUnescape(const QString& text);
// A name for display: UTF-8 where it is, with other bytes as \xNN.
QString VekoSsidText(const QByteArray& ssid);
// A passphrase the supplicant accepts: 8 to 63 printable ASCII characters,
// or exactly 64 hex digits (a raw key).
bool VekoIsWpaPassphrase(const QString& text);
// The "psk" value for passphrase: quoted text, or the raw key as it is.
QString VekoWpaPskValue(const QString& passphrase);
