/*
 * Reads names from type and property descriptions, giving an empty text for null pointers.
 */
#include "engine/values/host_types.h"

#include "platform/typeinfo/members.h"

QString TypeInfoName(const TTypeInfo* typeInfo) { return typeInfo ? typeInfo->Name() : QString(); }

QString PropInfoName(const TPropertyInfo* propInfo) { return propInfo ? propInfo->Name : QString(); }
