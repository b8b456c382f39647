// Reachability checks shared by the Ethernet, 4G and Wi-Fi tests: what a
// ping target may be, the ping command as an argument list, and reading its
// verdict.
#pragma once

#include <QString>
#include <QStringList>

struct VekoCommandResult;

// An IPv4 address in dotted form ("192.168.10.1").
bool VekoIsIpv4Address(const QString& text);
// One IPv4/IPv6 address or one host name (letters, digits, hyphens and dots,
// labels of 1 to 63 characters not starting or ending with a hyphen, at most
// 253 characters). Anything else (spaces, options, shell syntax) is refused.
bool VekoIsPingTarget(const QString& text);
// ping through interface iface: two echoes, two seconds at most.
QStringList VekoPingArgv(const QString& iface, const QString& target);
// The ping ran, ended with status 0 and printed a reply line ("ttl=").
bool VekoPingSucceeded(const VekoCommandResult& result);
