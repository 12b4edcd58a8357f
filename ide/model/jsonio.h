#pragma once
// The project as a JSON array of cloud unit records and back: one record per stored text (the
// code of every unit and, for a form unit, its form text).
//
// Record keys: "Param_GUID", "Module_Name", "Param_Name", "Value_Str", "Value_Text",
// "Rec_Deleted" (1, "1" or true mark a deleted record). Stored texts may hold "&(&" for "[" and
// "&)&" for "]"; reading decodes them, writing never produces them.

#include "ide/model/project.h"

class JsonObject;
class JsonValue;

// Replaces the project's contents. Raises EQuorvelException "Project is not assigned",
// "Invalid project JSON (expected Data array or API envelope)" or "Invalid project JSON
// (record %d is not an object)"; any failure leaves the project cleared.
void ProjectFromJson(TIDEProject* AProject, const QString& AJSON);
// The records as compact JSON with every character outside ASCII escaped.
QString ProjectToJson(const TIDEProject* AProject);

QString DecodeStoredText(const QString& AText);
// The member as text; empty when missing or null.
QString ReadJsonString(const JsonObject& AObject, const QString& AKey);
bool IsDeletedRecord(const JsonObject& AObject);
