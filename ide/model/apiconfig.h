#pragma once
// The IDE's user settings ("settings.json" in the data folder) and the cloud API's base address.
//
// Settings load once per process on first use; setters clamp, store and rewrite the file only
// when the value changed. The file is one compact JSON object, pure ASCII, with a byte-order
// mark, replaced atomically; members the IDE does not know are kept in front of its own six.
// UI thread only.

#include <QString>

void LoadSettings();
// Raises on write failure.
void SaveSettings();
// SaveSettings, logging a failure as the warning AWhat + " SaveSettings: " + message.
void SaveSettingsLogged(const QString& AWhat);

bool SettingsDebugHttp();
QString SettingsLanguage();
bool SettingsDarkTheme();
int SettingsTabSize();
int SettingsEditorFontSize();
int SettingsAutosaveSeconds();

void SetSettingsDebugHttp(bool AValue);
// "tr" or "en"; hands the language to the runtime every time.
void SetSettingsLanguage(const QString& AValue);
void SetSettingsDarkTheme(bool AValue);
void SetSettingsTabSize(int AValue);
void SetSettingsEditorFontSize(int AValue);
void SetSettingsAutosaveSeconds(int AValue);

int ClampInt(int AValue, int AMin, int AMax);

// QUORVEL_API_BASE_URL trimmed and without a trailing "/", else the local cloud's address.
QString ApiBaseUrl();

// Test helper: forgets the loaded values, so the next reader loads the file again.
void ResetSettingsForTesting();
