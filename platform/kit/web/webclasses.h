// Links and registers the web browser classes for streaming (hosts that read form text call it).
#pragma once

#include <QStringList>

QStringList RegisterKitWebClasses();
