#pragma once
// The registrations of the legacy service classes: steps 8 (infrastructure: value box, share
// service, the basis-event constants), 10 (the Kit pack classes) and 11 (system: streams,
// console, device manager, word game, printer, the OS class methods and "Console").

#include <QStringList>

class TwsCustomScripter;

class TQvLegacyInfrastructureRegistry {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
  // The basis-event names, in ordinal order (tbeOnClick = 0 ... tbeOnKeyDown = 39).
  static QStringList BasisEventNames();
};

class TQvLegacyKitRegistry {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
  // The Kit classes of the list this program does not have.
  static QStringList MissingClasses();
};

class TQvLegacySystemRegistry {
public:
  static void RegisterTo(TwsCustomScripter& scripter);
};

// The address OpenSMS, Dial and OpenEmail hand on (sms:, tel:, mailto: with encoded parts).
QString QvSmsAddress(const QString& phoneNumber, const QString& body);
QString QvEmailAddress(const QString& recipient, const QString& subject, const QString& body);
