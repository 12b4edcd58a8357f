/*
 * Keeps the user's settings in one in-memory record backed by a JSON file, and takes the service
 * base URL from the environment. The first getter, setter or save reads the file through
 * LoadSettings, and later calls use the record. A setter brings its value into the accepted range
 * or form, and saves only when that differs from the record. Saving reads the file again and
 * replaces just the keys owned here, so other keys in it are kept.
 */
#include "ide/model/apiconfig.h"

#include "ide/model/applog.h"
#include "ide/model/apppaths.h"
#include "platform/json/json.h"
#include "platform/os/paths.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "runtime/core/ui_language.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

constexpr int kTabSizeMin = 1, kTabSizeMax = 8, kTabSizeDefault = 2;
constexpr int kFontSizeMin = 9, kFontSizeMax = 24, kFontSizeDefault = 13;
constexpr int kAutosaveMin = 0, kAutosaveMax = 3600, kAutosaveDefault = 60;

// SaveSettings removes these keys before it adds the current values. A new setting has to be
// listed here too, or its old entry would still be in the object when the new one is added.
const char* const kKeys[] = {"debugHttp", "language", "theme", "tabSize", "editorFontSize", "autosaveSeconds"};

struct TSettings {
    bool Loaded = false;
    bool DebugHttp = false;
    QString Language = QStringLiteral("en");
    bool DarkTheme = false;
    int TabSize = kTabSizeDefault;
    int EditorFontSize = kFontSizeDefault;
    int AutosaveSeconds = kAutosaveDefault;
};

// The record has static storage, so references to its fields stay valid across LoadSettings and
// the testing reset, which both assign in place.
TSettings& S()
{
    static TSettings settings;
    return settings;
}

// Lets a setting be read whatever its JSON type: the string "4" and the number 4 both give the
// text 4.
QString MemberText(const JsonValue& v)
{
    return v.IsString() ? v.AsString() : WriteJson(v, JsonStyle::Raw);
}

// Only "tr", in either case, selects Turkish; anything else, empty text included, becomes "en".
QString NormalLanguage(const QString& AValue)
{
    return SameText(AValue, QStringLiteral("tr")) ? QStringLiteral("tr") : QStringLiteral("en");
}

// A JSON number is clamped as a double first, so huge values do not wrap; other members are
// read from their text, and an unreadable one keeps the current value.
int ReadIntSetting(const JsonObject& AObject, const char* AKey, int ACurrent, int AMin, int AMax)
{
    const JsonValue* v = AObject.Find(QLatin1String(AKey));
    if (!v)
        return ACurrent;
    if (v->IsNumber()) {
        const double d = v->AsFloat();
        if (std::isnan(d))
            return ACurrent;
        // The fraction is dropped: 4.9 gives 4, while 1e12 as a tab size gives 8.
        return int(std::trunc(std::clamp(d, double(AMin), double(AMax))));
    }
    int value = 0;
    if (!TryStrToInt(MemberText(*v), value))
        return ACurrent;
    return ClampInt(value, AMin, AMax);
}

// Null when the file cannot be opened. Loading then keeps the defaults, and saving starts from an
// empty object.
std::unique_ptr<JsonObject> ReadSettingsObject()
{
    QFile file(SettingsJsonPath());
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return ParseJsonObject(file.readAll());
}

void ApplySettings(const JsonObject& o)
{
    TSettings& s = S();
    if (const JsonValue* v = o.Find(QStringLiteral("debugHttp"))) {
        if (v->IsBoolean()) {
            s.DebugHttp = v->AsBoolean();
        } else {
            const QString t = MemberText(*v);
            s.DebugHttp = SameText(t, QStringLiteral("true")) || t == QLatin1String("1");
        }
    }
    if (const JsonValue* v = o.Find(QStringLiteral("language")))
        s.Language = NormalLanguage(MemberText(*v));
    // Unlike the other settings, a missing theme does not keep the current value but selects the
    // light one.
    const JsonValue* theme = o.Find(QStringLiteral("theme"));
    s.DarkTheme = theme && SameText(MemberText(*theme), QStringLiteral("dark"));
    s.TabSize = ReadIntSetting(o, "tabSize", s.TabSize, kTabSizeMin, kTabSizeMax);
    s.EditorFontSize = ReadIntSetting(o, "editorFontSize", s.EditorFontSize, kFontSizeMin, kFontSizeMax);
    s.AutosaveSeconds = ReadIntSetting(o, "autosaveSeconds", s.AutosaveSeconds, kAutosaveMin, kAutosaveMax);
}

// AField must be a field of the shared record, because LoadSettings may fill it in just before the
// comparison. AValue has to be clamped already.
void StoreInt(int& AField, int AValue, const char* AWhat)
{
    LoadSettings();
    if (AField == AValue)
        return;
    // Changed before the save, so the new value holds for this run even if writing fails.
    AField = AValue;
    SaveSettingsLogged(QLatin1String(AWhat));
}

} // namespace

int ClampInt(int AValue, int AMin, int AMax)
{
    if (AValue < AMin)
        return AMin;
    if (AValue > AMax)
        return AMax;
    return AValue;
}

void LoadSettings()
{
    TSettings& s = S();
    if (s.Loaded)
        return;
    // Set before the read, so a file that fails to load is not tried again by every getter.
    s.Loaded = true;
    try {
        if (std::unique_ptr<JsonObject> o = ReadSettingsObject())
            ApplySettings(*o);
    } catch (...) {
        s.DebugHttp = false;
        s.Language = QStringLiteral("en");
    }
    // Also reached after a failed read, so the interface language is set either way.
    Qv::SetUiLang(s.Language);
}

void SaveSettings()
{
    // Without this, a save made before any read would write the defaults over the stored values.
    LoadSettings();
    EnsureDataDir();
    std::unique_ptr<JsonObject> o = ReadSettingsObject();
    if (!o)
        o = std::make_unique<JsonObject>();
    // Removal repeats until nothing is found, which also clears duplicate keys.
    for (const char* key : kKeys)
        while (o->Remove(QLatin1String(key))) {
        }
    const TSettings& s = S();
    o->AddBoolean(QStringLiteral("debugHttp"), s.DebugHttp);
    o->AddString(QStringLiteral("language"), s.Language);
    o->AddString(QStringLiteral("theme"), s.DarkTheme ? QStringLiteral("dark") : QStringLiteral("light"));
    o->AddInteger(QStringLiteral("tabSize"), s.TabSize);
    o->AddInteger(QStringLiteral("editorFontSize"), s.EditorFontSize);
    o->AddInteger(QStringLiteral("autosaveSeconds"), s.AutosaveSeconds);
    const QString path = SettingsJsonPath();
    Paths::WriteFileAtomicOrRaise(path, QByteArray("\xEF\xBB\xBF") + WriteJsonUtf8(*o, JsonStyle::Escaped));
    SyncFolder(QFileInfo(path).absolutePath());
}

// Keeps a failed write from reaching the setter's caller: both exception families are logged, and
// the value stays in memory.
void SaveSettingsLogged(const QString& AWhat)
{
    try {
        SaveSettings();
    } catch (const Exception& e) {
        LogWarn(AWhat + QStringLiteral(" SaveSettings: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarn(AWhat + QStringLiteral(" SaveSettings: ") + QString::fromUtf8(e.what()));
    }
}

bool SettingsDebugHttp() { LoadSettings(); return S().DebugHttp; }
QString SettingsLanguage() { LoadSettings(); return S().Language; }
bool SettingsDarkTheme() { LoadSettings(); return S().DarkTheme; }
int SettingsTabSize() { LoadSettings(); return S().TabSize; }
int SettingsEditorFontSize() { LoadSettings(); return S().EditorFontSize; }
int SettingsAutosaveSeconds() { LoadSettings(); return S().AutosaveSeconds; }

void SetSettingsDebugHttp(bool AValue)
{
    LoadSettings();
    if (S().DebugHttp == AValue)
        return;
    S().DebugHttp = AValue;
    SaveSettingsLogged(QStringLiteral("Debug HTTP"));
}

void SetSettingsLanguage(const QString& AValue)
{
    LoadSettings();
    const QString lang = NormalLanguage(AValue);
    // Applied before the comparison, so the interface follows the call even when the stored
    // language is unchanged and no save is needed.
    Qv::SetUiLang(lang);
    if (S().Language == lang)
        return;
    S().Language = lang;
    try {
        SaveSettings();
    } catch (const Exception& e) {
        LogWarn(QStringLiteral("UI language SaveSettings: ") + e.Message());
    } catch (const std::exception& e) {
        LogWarn(QStringLiteral("UI language SaveSettings: ") + QString::fromUtf8(e.what()));
    }
}

void SetSettingsDarkTheme(bool AValue)
{
    LoadSettings();
    if (S().DarkTheme == AValue)
        return;
    S().DarkTheme = AValue;
    SaveSettingsLogged(QStringLiteral("Theme"));
}

void SetSettingsTabSize(int AValue)
{
    StoreInt(S().TabSize, ClampInt(AValue, kTabSizeMin, kTabSizeMax), "Tab size");
}

void SetSettingsEditorFontSize(int AValue)
{
    StoreInt(S().EditorFontSize, ClampInt(AValue, kFontSizeMin, kFontSizeMax), "Editor font size");
}

// Zero is within the range, so -5 is stored as 0 and 5000 as 3600.
void SetSettingsAutosaveSeconds(int AValue)
{
    StoreInt(S().AutosaveSeconds, ClampInt(AValue, kAutosaveMin, kAutosaveMax), "Autosave");
}

// The variable is read on every call. All trailing slashes are cut, so a value of only spaces or
// slashes ends up empty and gives the default.
QString ApiBaseUrl()
{
    QString url = Trim(qEnvironmentVariable("QUORVEL_API_BASE_URL"));
    while (url.endsWith(u'/'))
        url.chop(1);
    return url.isEmpty() ? QStringLiteral("https://127.0.0.1:47443/services") : url;
}

// Clears the loaded flag too, so the next getter reads the file again.
void ResetSettingsForTesting() { S() = TSettings(); }
