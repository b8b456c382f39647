// Ping targets and verdicts. A target is checked before it goes anywhere, so
// a text typed into a field can never become an option of ping.
#include "veko_ping.h"

#include <QHostAddress>
#include <QRegularExpression>

#include "veko_command.h"

bool VekoIsIpv4Address(const QString& text) {
  static const QRegularExpression dotted(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
  if (!dotted.match(text).hasMatch()) return false;
  for (const QString& part : text.split(QLatin1Char('.')))
    if (part.toInt() > 255) return false;
  return true;
}

// Checked as IPv4, then IPv6 without a scope suffix, then host name. A leading "-" fails all
// three, because a host name must begin with a letter or digit.
bool VekoIsPingTarget(const QString& text) {
  if (text.isEmpty() || text.size() > 253) return false;
  if (VekoIsIpv4Address(text)) return true;
  QHostAddress address;
  if (text.contains(QLatin1Char(':')) && address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol &&
      !text.contains(QLatin1Char('%')))
    return true;
  static const QRegularExpression host(
      QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
  return host.match(text).hasMatch();
}

QStringList VekoPingArgv(const QString& iface, const QString& target) {
  // The target is a separate argument; callers pass it through VekoIsPingTarget first.
  return {QStringLiteral("ping"), QStringLiteral("-I"), iface, target, QStringLiteral("-w"), QStringLiteral("2"),
          QStringLiteral("-c"), QStringLiteral("2")};
}

bool VekoPingSucceeded(const VekoCommandResult& result) {
  // Reply lines are accepted in either letter case.
  return result.Ok() && (result.output.contains("TTL=") || result.output.contains("ttl="));
}
