#pragma once
// Start-up of the data-access service objects: registration step 9 gets its body
// (TQvLegacyDataAccessRegistry) and the global object its local-database members. Call once
// after QvInitScriptApi.

void QvInitDataAccess();
