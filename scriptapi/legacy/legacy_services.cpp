/*
 * Implements three small services for scripts, each followed by the table that publishes its
 * members. The console forwards text to the script log hook and tracks a form it does not own. The
 * device manager keeps contacts as text lines, reads the battery charge from system files and
 * answers address book requests through a queued routine call. The word game draws a random entry
 * from a fixed table and returns it as JSON. The process-wide console is created and freed by
 * explicit calls, and its getter returns null outside that span.
 */
#include "scriptapi/legacy/legacy_services.h"

#include "platform/os/mainqueue.h"
#include "platform/rtl/exceptions.h"
#include "platform/typeinfo/builder.h"
#include "platform/ui/form.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

// ---- console ----

TqvConsole::~TqvConsole() { SetConsoleForm(nullptr); }

// The form is not owned, so the console subscribes to its destruction and drops the old
// subscription before taking a new form. Passing null detaches, which is how the destructor leaves
// no subscription behind.
void TqvConsole::SetConsoleForm(TForm* form) {
  if (form == FConsoleForm) return;
  if (FConsoleForm) FConsoleForm->RemoveFreeNotification(this);
  FConsoleForm = form;
  if (form) form->FreeNotification(this);
}

// Clears the pointer when the attached form is destroyed, so that Show and the next SetConsoleForm
// do not touch a dead object.
void TqvConsole::Notification(TComponent* AComponent, TOperation operation) {
  TComponent::Notification(AComponent, operation);
  if (operation == opRemove && AComponent == FConsoleForm) FConsoleForm = nullptr;
}

void TqvConsole::Text(const QString& text) { GScriptLogHook.Invoke(text); }
// Takes the same route as Text, so nothing in the log line marks it as an exception.
void TqvConsole::AddException(const QString& message) { GScriptLogHook.Invoke(message); }

void TqvConsole::Show(bool isReadOnly) {
  FIsReadOnly = isReadOnly;
  if (FConsoleForm) FConsoleForm->Show();
}

namespace {
TqvConsole* GLegacyConsole = nullptr;
}

TqvConsole* QvLegacyConsole() { return GLegacyConsole; }

void QvCreateLegacyConsole() {
  // A repeated call keeps the existing console. It is made without an owner, so
  // QvFreeLegacyConsole has to delete it.
  if (!GLegacyConsole) GLegacyConsole = new TqvConsole(nullptr);
}

void QvFreeLegacyConsole() {
  delete GLegacyConsole;
  // Resetting the pointer makes the getter return null again and lets a later create call build a
  // new console.
  GLegacyConsole = nullptr;
}

// HeaderText, LanguageStyle and IsReadOnly have no setter here; scripts change them through
// SetHeaderText, SetLanguageStyle and Show.
QV_CLASS(TqvConsole, TComponent)
  .Property("HeaderText", &TqvConsole::HeaderText, nullptr)
  .Property("LanguageStyle", &TqvConsole::LanguageStyle, nullptr)
  .Property("IsReadOnly", &TqvConsole::IsReadOnly, nullptr)
  .Property("ConsoleForm", &TqvConsole::ConsoleForm, &TqvConsole::SetConsoleForm)
  .Method("SetHeaderText", &TqvConsole::SetHeaderText).Params({"AText"})
  .Method("SetLanguageStyle", &TqvConsole::SetLanguageStyle).Params({"ALanguage"})
  .Method("Text", &TqvConsole::Text).Params({"AText"})
  .Method("AddException", &TqvConsole::AddException).Params({"AMessage"})
  .Method("Show", &TqvConsole::Show).Params({"AIsReadOnly"})
  .Constructor("Create", [](TComponent* AOwner) { return new TqvConsole(AOwner); }).Params({"AOwner"})
QV_END_CLASS

// ---- device manager ----

namespace {
QString GPowerSupplyRoot;
QString PowerSupplyRoot() {
  return GPowerSupplyRoot.isEmpty() ? QStringLiteral("/sys/class/power_supply") : GPowerSupplyRoot;
}
// A file that cannot be opened reads as empty text. Trimming matters because these files end in a
// line break, which would defeat the comparison with "Battery".
QString ReadTrimmed(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.read(256)).trimmed();
}
}  // namespace

TqvDeviceManager::TqvDeviceManager() : FContactsList(std::make_unique<TStringListObject>()) {}
TqvDeviceManager::~TqvDeviceManager() = default;

void TqvDeviceManager::SetContactsList(TStringListObject* list) {
  // Assigning the manager's own list back to it changes nothing. Other lists are copied, so the
  // manager keeps its own list object throughout.
  if (list == FContactsList.get()) return;
  if (list) FContactsList->Assign(list);
  else FContactsList->Clear();
}

void TqvDeviceManager::Vibrate(qint32 milliseconds) {
  if (milliseconds <= 0)
    throw EArgumentOutOfRangeException(QStringLiteral("Vibrate: titreşim süresi sıfırdan büyük olmalıdır."));
  GScriptLogHook.Invoke(QStringLiteral("Vibrate: Windows cihazında titreşim donanımı desteklenmiyor."));
}

// Entries are tried in name order, and one without a valid charge from 0 to 100 is passed over in
// favour of the next battery. A capacity file holding 87 gives "87"; a missing folder lists no
// entries and gives "unavailable".
QString TqvDeviceManager::BatteryStatus() const {
  const QDir root(PowerSupplyRoot());
  for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QString dir = root.filePath(entry);
    if (ReadTrimmed(dir + QStringLiteral("/type")).compare(QLatin1String("Battery"), Qt::CaseInsensitive) != 0) continue;
    bool ok = false;
    const int capacity = ReadTrimmed(dir + QStringLiteral("/capacity")).toInt(&ok);
    if (ok && capacity >= 0 && capacity <= 100) return QString::number(capacity);
  }
  return QStringLiteral("unavailable");
}

void TqvDeviceManager::GetAddressBookContacts(const QString& onAfterListProc) {
  if (onAfterListProc.trimmed().isEmpty())
    throw EArgumentException(QStringLiteral("GetAddressBookContacts: callback prosedür adı boş olamaz."));
  // The queued call below captures its own copy of the name and not this object, so it still works
  // if the script frees the manager first.
  FCallOnAfterListProcName = onAfterListProc;
  // Called once the script's current call has returned, as a finished list would be.
  MainQueue::ForceQueue([routine = onAfterListProc] { GCallRoutineHook.Invoke(routine); });
}

// Either name part may be empty, but not both; trimming removes the space left over by the missing
// one. The parts A and B with phone 123 are stored as "A B|123".
void TqvDeviceManager::SetAddressBookContact(const QString& name, const QString& surname, const QString& phoneNumber) {
  if (QString(name + surname).trimmed().isEmpty())
    throw EArgumentException(QStringLiteral("SetAddressBookContact: ad veya soyad gereklidir."));
  const QString phone = phoneNumber.trimmed();
  if (phone.isEmpty()) throw EArgumentException(QStringLiteral("SetAddressBookContact: telefon numarası gereklidir."));
  const QString line = QString(name + u' ' + surname).trimmed() + u'|' + phone;
  // The bar belongs to the search text so that whole numbers are compared: "|123" does not match a
  // line ending in "|5123".
  const QString tail = u'|' + phone;
  for (int i = 0; i < FContactsList->Count(); ++i)
    if (FContactsList->Strings(i).endsWith(tail, Qt::CaseInsensitive)) {
      // The first match is overwritten in place, so the contact keeps its position in the list.
      FContactsList->SetStrings(i, line);
      return;
    }
  FContactsList->Add(line);
}

void TqvDeviceManager::SetPowerSupplyRootForTesting(const QString& folder) { GPowerSupplyRoot = folder; }

QV_CLASS(TqvDeviceManager, TPersistent)
  .Property("ContactsList", &TqvDeviceManager::ContactsList, &TqvDeviceManager::SetContactsList)
  .Method("Vibrate", &TqvDeviceManager::Vibrate).Params({"AVibrationTimeInMs"})
  .Method("BatteryStatus", &TqvDeviceManager::BatteryStatus)
  .Method("GetAddressBookContacts", &TqvDeviceManager::GetAddressBookContacts).Params({"AOnAfterListProc"})
  .Method("SetAddressBookContact", &TqvDeviceManager::SetAddressBookContact)
  .Params({"AName", "ASurName", "APhoneNumber"})
  .Constructor("Create", [] { return new TqvDeviceManager; })
QV_END_CLASS

// ---- word game ----

namespace {

// The text before the first bar is the word, the rest its meaning. Some words appear twice with
// different spellings of the meaning, and each entry counts separately in the draw. Of the six
// entries with five letters two are "kalem", so that word comes up in one draw of three.
const char16_t* const kWords[] = {
    u"at|Binmek veya yük taşımak için yetiştirilen hayvan.",
    u"ev|İnsanların yaşadığı yapı.",
    u"su|Yaşam için gerekli, renksiz ve kokusuz sıvı.",
    u"arı|Bal ve balmumu üreten çalışkan böcek.",
    u"yay|Ok atmaya yarayan esnek araç.",
    u"elma|Kırmızı veya yeşil renkli bir meyve.",
    u"kalem|Yazı yazmaya yarayan araç.",
    u"kitap|Bir araya getirilmiş yazılı sayfalar bütünü.",
    u"bulut|Gökyüzündeki su damlacıkları topluluğu.",
    u"deniz|Yeryüzünün büyük bölümünü kaplayan tuzlu su.",
    u"gezegen|Bir yıldızın çevresinde dolanan gök cismi.",
    u"kelebek|Renkli kanatları olan bir böcek.",
    u"bilgisayar|Verileri işleyen elektronik cihaz.",
    u"arkadaşlık|İnsanlar arasındaki güven ve yakınlık bağı.",
    u"merdiven|Katlar arasında inip çıkmayı sağlayan basamaklar.",
    u"pencere|Bir yapının ışık ve hava alan açıklığı.",
    u"oyuncak|Oyun oynamaya yarayan nesne.",
    u"çiçek|Bitkilerin çoğunlukla renkli üreme organı.",
    u"yıldız|Kendi ışığını üreten gök cismi.",
    u"kütüphane|Kitapların düzenli biçimde kullanıma sunulduğu yer.",
    u"laboratuvar|Bilimsel deney ve araştırmaların yapıldığı yer.",
    u"ari|Bal yapan caliskan bocek.",
    u"masa|Esya koymaya yarayan mobilya.",
    u"kalem|Yazi yazmaya yarayan arac.",
    u"bardak|Icecek koymaya yarayan kap.",
    u"kelebek|Renkli kanatlari olan bocek.",
    u"merdiven|Katlar arasinda gecis saglayan basamaklar.",
    u"oyuncular|Bir oyunda yer alan kisiler.",
    u"bilgisayar|Verileri isleyen elektronik cihaz.",
    u"laboratuvar|Bilimsel deneylerin yapildigi yer.",
};
static_assert(std::size(kWords) == 30);

// The table has at least two entries for each length in this range. Widening the range without
// adding words leads to the filler reply in WordService.
constexpr int kMinWordLength = 2, kMaxWordLength = 11;

// A JSON string: characters above 127 and control characters as "\u" escapes (upper-case
// hexadecimal).
QString JsonText(const QString& s) {
  QString out = QStringLiteral("\"");
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u == u'"') out += QStringLiteral("\\\"");
    else if (u == u'\\') out += QStringLiteral("\\\\");
    else if (u < 0x20 || u > 127) out += QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
    else out += c;
  }
  return out + u'"';
}

}  // namespace

QStringList TqvGameEngine::WordTable() {
  QStringList out;
  for (const char16_t* w : kWords) out << QString::fromUtf16(w);
  return out;
}

QString TqvGameEngine::WordService(const QString& command, const QString& data) const {
  const QString prefix = QStringLiteral("GETWORD:");
  bool ok = false;
  // Without the prefix ok stays false, so a wrong command and a bad number end in the same
  // exception. "getword:5" is accepted and gives 5; "GETWORD:12" is refused.
  const int n = command.startsWith(prefix, Qt::CaseInsensitive) ? command.mid(prefix.size()).toInt(&ok) : 0;
  if (!ok || n < kMinWordLength || n > kMaxWordLength)
    throw EArgumentException(QStringLiteral("WordService: komut GETWORD:2 ile GETWORD:11 arasında olmalıdır."));
  // The category is checked but does not narrow the choice: blank data and "forkids" draw from the
  // same words.
  if (!data.trimmed().isEmpty() && data.trimmed().compare(QLatin1String("forkids"), Qt::CaseInsensitive) != 0)
    throw EArgumentException(QStringLiteral("WordService: desteklenmeyen kategori: %1").arg(data));
  const QStringList table = WordTable();
  QList<int> matches;
  for (int i = 0; i < table.size(); ++i)
    if (table[i].section(u'|', 0, 0).size() == n) matches << i;
  // With the present table each permitted length has a match, so this reply serves only a changed
  // table. For 4 it would give the word "aaaa".
  if (matches.isEmpty())
    return QStringLiteral("{\"Word\":\"%1\",\"MeanText\":\"%2 harfli kelime.\"}").arg(QString(n, u'a')).arg(n);
  // The upper bound is exclusive, so the index stays within matches, which is not empty here.
  const QString entry = table[matches[int(QRandomGenerator::global()->bounded(qint64(matches.size())))]];
  const qsizetype bar = entry.indexOf(u'|');
  // JsonText supplies the quotes itself, so the template has none around its markers, unlike the
  // filler reply above.
  return QStringLiteral("{\"Word\":%1,\"MeanText\":%2}").arg(JsonText(entry.left(bar)), JsonText(entry.mid(bar + 1)));
}

QV_CLASS(TqvGameEngine, TPersistent)
  .Method("WordService", &TqvGameEngine::WordService).Params({"ACommand", "AData"})
  .Constructor("Create", [] { return new TqvGameEngine; })
QV_END_CLASS
