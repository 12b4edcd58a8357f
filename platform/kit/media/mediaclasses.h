// Links and registers the media classes for streaming (hosts that read form text call it).
#pragma once

#include <QStringList>

QStringList RegisterKitMediaClasses();
