/*
 * Converts between the project model and the array of cloud records. Loading parses the text,
 * finds the array, checks every record, then pairs each code record with the form record named
 * after it plus ".dfm" and builds one document from the two. Saving walks the documents and writes
 * a code record for each, followed by a form record for form units. The same ".dfm" suffix ties
 * both directions together, so it must change in both or neither. Reading goes through the JSON
 * tree, while writing appends straight to one string.
 */
#include "ide/model/jsonio.h"

#include "ide/model/directives.h"
#include "ide/model/events.h"
#include "ide/model/jsonascii.h"
#include "platform/json/json.h"
#include "platform/rtl/strutils.h"

#include <QHash>

namespace {

const QString kParamGuid = QStringLiteral("Param_GUID");
const QString kModuleName = QStringLiteral("Module_Name");
const QString kParamName = QStringLiteral("Param_Name");
const QString kValueStr = QStringLiteral("Value_Str");
const QString kValueText = QStringLiteral("Value_Text");
const QString kRecDeleted = QStringLiteral("Rec_Deleted");

// The record array: the top level itself, or the "Data" member of an envelope.
std::unique_ptr<JsonArray> ParseRecordArray(const QString& AJSON)
{
    std::unique_ptr<JsonValue> root = ParseJson(QStringView(AJSON));
    if (!root)
        return nullptr;
    // The kind is checked before the cast, and release hands the same object to the new owner
    // without copying it.
    if (root->IsArray())
        return std::unique_ptr<JsonArray>(static_cast<JsonArray*>(root.release()));
    if (JsonObject* obj = root->AsObject()) {
        const qsizetype at = obj->IndexOf(QStringLiteral("Data"));
        if (at >= 0 && obj->ValueAt(at)->IsArray()) {
            // Take detaches the array from the envelope, so it survives when root is destroyed on
            // return.
            std::unique_ptr<JsonValue> data = obj->Take(QStringLiteral("Data"));
            return std::unique_ptr<JsonArray>(static_cast<JsonArray*>(data.release()));
        }
    }
    return nullptr;
}

QString ReadText(const JsonObject& AObject, const QString& AKey)
{
    return DecodeStoredText(ReadJsonString(AObject, AKey));
}

bool IsFormTextName(const QString& AName)
{
    return SameText(ExtractFileExt(AName), QStringLiteral(".dfm"));
}

QString NameKey(const QString& AName) { return AnsiUpperCase(AName); }

void LoadRecords(TIDEProject& AProject, const JsonArray& ARecords)
{
    const qsizetype n = ARecords.Count();
    // All records are checked before any document is added, which also lets the loops below
    // dereference AsObject without a test. The number in the message counts from 1.
    for (qsizetype i = 0; i < n; ++i)
        if (!ARecords.At(i)->IsObject())
            throw EQuorvelException(QStringLiteral("Invalid project JSON (record %1 is not an object)").arg(i + 1));

    // The first live form-text record of each name.
    QHash<QString, const JsonObject*> forms;
    for (qsizetype i = 0; i < n; ++i) {
        const JsonObject& rec = *ARecords.At(i)->AsObject();
        if (IsDeletedRecord(rec))
            continue;
        const QString name = ReadJsonString(rec, kParamName);
        if (IsFormTextName(name) && !forms.contains(NameKey(name)))
            forms.insert(NameKey(name), &rec);
    }

    for (qsizetype i = 0; i < n; ++i) {
        const JsonObject& rec = *ARecords.At(i)->AsObject();
        if (IsDeletedRecord(rec))
            continue;
        const QString name = ReadJsonString(rec, kParamName);
        // Form text enters the model only through the code record it belongs to, so it adds no
        // document of its own.
        if (IsFormTextName(name))
            continue;
        TIDEDocument* doc = AProject.AddDocument();
        doc->GuidCod = ReadJsonString(rec, kParamGuid);
        doc->ModName = ReadJsonString(rec, kModuleName);
        doc->IsOpen = SameText(doc->ModName, kMainModule);
        doc->ValStr = ReadJsonString(rec, kValueStr);
        doc->Name = name;
        doc->Kind = ukCode;
        doc->ContentCod().SetText(ReadText(rec, kValueText));
        // A unit named Main finds a record named main.dfm, because both sides go through NameKey.
        // A missing key gives a null pointer.
        const JsonObject* form = forms.value(NameKey(name + QStringLiteral(".dfm")));
        if (form) {
            doc->GuidDes = ReadJsonString(*form, kParamGuid);
            doc->ContentDes().SetText(ReadText(*form, kValueText));
        }
        // A unit with a live form-text record is a form unit, even when that record has no GUID
        // (otherwise its form text would be dropped by the next save).
        doc->Kind = UnitKindFromTypeName(doc->ValStr, form != nullptr);
        StripStoredDirectives(doc, doc->ContentCod());
        if (doc->Kind == ukForm) {
            doc->LastMode = vmDesign;
            // The event list is derived from the form text, so that text has to be in place first.
            LoadEventsFromDesign(&doc->ContentDes(), &doc->ContentEvents());
        }
        // Taken last, so the saved copy reflects the text after stripping and event loading, not
        // the raw record.
        doc->CaptureLastSaved();
    }

    // The first unit of the main module becomes active. Without one the first document does, and
    // SetActiveIndex marks it open as well. An empty project keeps the index -1 set by Clear.
    for (int i = 0; i < AProject.Count(); ++i)
        if (AProject.GetDocument(i)->IsOpen) {
            AProject.SetActiveIndex(i);
            return;
        }
    if (AProject.Count() > 0)
        AProject.SetActiveIndex(0);
}

// AKey is a ready-made JSON fragment with its punctuation and goes out unescaped; only AValue is
// escaped.
void AddMember(QString& AOut, QLatin1String AKey, const QString& AValue)
{
    AOut.append(AKey);
    AppendAsciiJsonString(AOut, AValue);
}

// One record in the member order the cloud's own array uses, written straight to text (the same
// text as the JSON layer's escaped writer gives).
void AddRecord(QString& AOut, const QString& AGuid, const QString& AModule, const QString& AValStr,
               const QString& AName, const QString& AText)
{
    // The caller has already written "[", so a size of 1 means this is the first record and no
    // comma is due.
    if (AOut.size() > 1)
        AOut.append(u',');
    AddMember(AOut, QLatin1String("{\"Param_GUID\":"), AGuid);
    AddMember(AOut, QLatin1String(",\"Module_Name\":"), AModule);
    AddMember(AOut, QLatin1String(",\"Value_Str\":"), AValStr);
    AddMember(AOut, QLatin1String(",\"Param_Name\":"), AName);
    AddMember(AOut, QLatin1String(",\"Value_Text\":"), AText);
    AOut.append(u'}');
}

} // namespace

QString DecodeStoredText(const QString& AText)
{
    // Both marks start with "&", so text without one is returned as it is. Otherwise "a&(&0&)&"
    // becomes "a[0]".
    if (!AText.contains(u'&'))
        return AText;
    QString s = AText;
    s.replace(QLatin1String("&(&"), QLatin1String("["));
    s.replace(QLatin1String("&)&"), QLatin1String("]"));
    return s;
}

// A value that is neither string nor null is returned as its JSON text, so the number 5 reads as
// "5" and an object as its raw source form.
QString ReadJsonString(const JsonObject& AObject, const QString& AKey)
{
    const JsonValue* v = AObject.Find(AKey);
    if (!v || v->IsNull())
        return QString();
    if (v->IsString())
        return v->AsString();
    return WriteJson(*v, JsonStyle::Raw);
}

// Only an exact 1 counts: the number 2 and the string "true" both leave the record live, as do
// null, arrays and objects.
bool IsDeletedRecord(const JsonObject& AObject)
{
    const JsonValue* v = AObject.Find(kRecDeleted);
    if (!v)
        return false;
    switch (v->Kind()) {
    case JsonKind::Number: return v->AsFloat() == 1.0;
    case JsonKind::String: return v->AsString() == QLatin1String("1");
    case JsonKind::Boolean: return v->AsBoolean();
    default: return false;
    }
}

void ProjectFromJson(TIDEProject* AProject, const QString& AJSON)
{
    if (!AProject)
        throw EQuorvelException(QStringLiteral("Project is not assigned"));
    // Clearing comes before parsing, so unreadable JSON also leaves the project empty instead of
    // keeping the old contents.
    AProject->Clear();
    std::unique_ptr<JsonArray> records = ParseRecordArray(AJSON);
    if (!records)
        throw EQuorvelException(QStringLiteral("Invalid project JSON (expected Data array or API envelope)"));
    try {
        LoadRecords(*AProject, *records);
    } catch (...) {
        // Drops the documents added before the failure, then passes the same exception on.
        AProject->Clear();
        throw;
    }
}

QString ProjectToJson(const TIDEProject* AProject)
{
    if (!AProject)
        throw EQuorvelException(QStringLiteral("Project is not assigned"));
    // Room for the texts and some escapes, so the result is not copied while it grows.
    qsizetype estimate = 2;
    // The 2 covers the brackets. Each document adds 256 for keys and names plus 64 per line: 10
    // code lines and 5 form lines give 256 + 960 = 1216. A low guess costs only a reallocation.
    for (int i = 0; i < AProject->Count(); ++i) {
        const TIDEDocument* doc = AProject->GetDocument(i);
        estimate += 256 + (doc->ContentCod().Count() + doc->ContentDes().Count()) * 64;
    }
    QString out;
    out.reserve(estimate);
    out.append(u'[');
    for (int i = 0; i < AProject->Count(); ++i) {
        const TIDEDocument* doc = AProject->GetDocument(i);
        // A stored type name is written back unchanged; the name derived from the kind fills in
        // only when it is empty.
        AddRecord(out, doc->GuidCod, doc->ModName, doc->ValStr.isEmpty() ? UnitKindTypeName(doc->Kind) : doc->ValStr,
                  doc->Name, CodeForUpload(doc));
        // Written even when the form text is empty, so the unit is still recognised as a form on
        // the next load.
        if (doc->Kind == ukForm)
            AddRecord(out, doc->GuidDes, doc->ModName, QStringLiteral("WyxFormDesign"), doc->Name + QStringLiteral(".dfm"),
                      doc->ContentDes().Text());
    }
    out.append(u']');
    return out;
}
