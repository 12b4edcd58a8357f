// Links and registers the chart classes for streaming (hosts that read form text call it).
#pragma once

#include <QStringList>

QStringList RegisterKitChartClasses();
