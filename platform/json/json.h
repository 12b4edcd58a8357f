// The JSON layer in one include: ordered document model, reader and writers.
#pragma once

#include "platform/json/json_number.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_value.h"
#include "platform/json/json_writer.h"
