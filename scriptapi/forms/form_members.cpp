/*
 * Carries out the form utilities that scripts call, mostly as static functions that take plain
 * objects and cast them to what they need. An object of the wrong kind is usually ignored, but
 * some members raise a cast error instead. Pictures go through hooks that other code installs, and
 * each hook is tested before use because it may be unset. State that has to outlast a call, such
 * as touch settings or a running animation, lives in a component owned by the target.
 */
#include "scriptapi/forms/form_members.h"

#include "components/forms/basis_form.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/net/httpclient.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/ui/animation.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics/bitmap.h"
#include "platform/ui/graphics/brush.h"
#include "platform/ui/grid.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

std::function<QString()> TQvFormMembers::ProjectFilesFolder;
std::function<bool(const QString&, TBitmap*)> TQvFormMembers::LoadPicture;
std::function<bool(TObject*, const QString&)> TQvFormMembers::SetProImage;
std::function<TObject*(const QStringList&, const QList<TObject*>&)> TQvFormMembers::NewStringList;

namespace {
// Folds three cases into one null result, so callers need a single test for a null object, a
// non-control and a hidden control.
TControl* AsVisibleControl(TObject* o) {
  auto* c = dynamic_cast<TControl*>(o);
  return c && c->Visible() ? c : nullptr;
}
}  // namespace

TAlphaColor TQvFormMembers::ParseFormColor(const QString& text, TAlphaColor fallback) {
  QString t = text.trimmed();
  // The prefix makes six digits opaque: "#0F172A" is read as $FF0F172A. With eight digits the mask
  // below drops the prefix again, so "#80FFFFFF" becomes $FF80FFFFFF and ends as 80FFFFFF, keeping
  // its own alpha.
  if (t.startsWith(QLatin1Char('#'))) t = QStringLiteral("$FF") + t.mid(1);
  qint64 v = 0;
  return TryStrToInt64(t, v) ? TAlphaColor(quint64(v) & 0xFFFFFFFFu) : fallback;
}

void TQvFormMembers::SetFormColor(TForm* form, const QString& color, const QString& borderColor, int gradientKind) {
  if (!form || color.trimmed().isEmpty()) return;
  const TAlphaColor first = ParseFormColor(color, kDefaultFormColor);
  // An unreadable border colour takes the first colour, which gives a gradient with two equal ends
  // rather than an error.
  const TAlphaColor second = ParseFormColor(borderColor, first);
  TBrush* fill = form->Fill();
  if (gradientKind != 0 && !borderColor.trimmed().isEmpty()) {
    fill->SetKind(TBrushKind::Gradient);
    TGradient* g = fill->Gradient();
    g->SetStyle(TGradientStyle::Linear);
    // Old points are cleared first, because AddPoint would otherwise add to the colours of an
    // earlier call.
    g->Points()->Clear();
    g->AddPoint(first, 0);
    g->AddPoint(second, 1);
    // Kind 2 runs from left to right at half height; other nonzero kinds run from top to bottom at
    // half width.
    if (gradientKind == 2) {
      g->StartPosition()->SetX(0);
      g->StartPosition()->SetY(0.5f);
      g->StopPosition()->SetX(1);
      g->StopPosition()->SetY(0.5f);
    } else {
      g->StartPosition()->SetX(0.5f);
      g->StartPosition()->SetY(0);
      g->StopPosition()->SetX(0.5f);
      g->StopPosition()->SetY(1);
    }
  } else {
    fill->SetKind(TBrushKind::Solid);
    fill->SetColor(first);
  }
  // The bar loses its fill and outline so that the form's new background shows through it. The
  // form's fill has already changed by the time a bar of another class raises the cast error.
  if (TComponent* bar = form->FindComponent(QStringLiteral("LytTopBar"))) {
    auto* r = dynamic_cast<TRectangle*>(bar);
    if (!r) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    r->Fill()->SetKind(TBrushKind::None);
    r->Stroke()->SetKind(TBrushKind::None);
  }
  if (auto* b = dynamic_cast<TFrmQuorvelBasisForm*>(form)) b->ApplyStatusBarStyle();
  form->Repaint();
}

namespace {
bool IsWebAddress(const QString& s) {
  return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}
}  // namespace

void TQvFormMembers::SetImage(TObject* target, const QString& source) {
  const QString s = source.trimmed();
  if (!target) return;
  // The hook gets the first chance, and its true result ends the call; only on false is the target
  // tried as a framework image.
  if (SetProImage && SetProImage(target, s)) return;
  auto* image = dynamic_cast<TImage*>(target);
  if (!image) return;
  if (s.isEmpty()) {
    image->Bitmap()->SetImage(QImage());
  } else {
    TBitmap bmp;
    // Loading into a local bitmap keeps the image's current picture intact until the new one is
    // known to be usable.
    if (LoadPicture && LoadPicture(s, &bmp) && !bmp.IsEmpty()) image->SetBitmap(&bmp);
  }
  image->Repaint();
}

void TQvFormMembers::SetFormBGImage(TForm* form, const QString& source, const QString& projectFolder) {
  const QString s = source.trimmed();
  if (!form || s.isEmpty()) return;
  TBitmap bmp;
  bool loaded = false;
  try {
    if (s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
      THttpClient http;
      const THttpResponse r = http.Get(s);
      // Stricter than a general success test: another 2xx status leaves the background as it was.
      if (r.StatusCode == 200) {
        bmp.LoadFromData(r.Body);
        loaded = true;
      }
    } else {
      // A relative path is resolved against the project folder; without a folder it is used as
      // given and so depends on the current directory.
      const QString path = QDir::isAbsolutePath(s) || projectFolder.isEmpty() ? s : QDir(projectFolder).filePath(s);
      if (QFileInfo::exists(path)) {
        bmp.LoadFromFile(path);
        loaded = true;
      }
    }
  } catch (const Exception&) {
    // A file that exists but cannot be decoded also ends here and then gets a second try through
    // the picture loader below.
    loaded = false;
  }
  // Neither an address nor an existing file: perhaps an asset the picture loader knows.
  if (!loaded && !IsWebAddress(s) && LoadPicture) loaded = LoadPicture(s, &bmp);
  // The form's fill is first touched after this test, so a failed source leaves the old background
  // in place.
  if (!loaded || bmp.IsEmpty()) return;
  form->Fill()->SetKind(TBrushKind::Bitmap);
  form->Fill()->Bitmap()->SetWrapMode(TWrapMode::TileStretch);
  form->Fill()->Bitmap()->SetBitmap(&bmp);
  form->Repaint();
}

bool TQvFormMembers::IsIntersectsWith(TObject* a, TObject* b) {
  TControl* ca = AsVisibleControl(a);
  TControl* cb = AsVisibleControl(b);
  // The rectangles are compared as they come, without converting between parents, so both controls
  // should share one coordinate space.
  return ca && cb && ca->BoundsRect().intersects(cb->BoundsRect());
}

QStringList TQvFormMembers::IsIntersectsList(TObject* a, TObject* owner, QList<TObject*>* objects) {
  QStringList names;
  TControl* ca = AsVisibleControl(a);
  TControl* co = AsVisibleControl(owner);
  if (!ca || !co) return names;
  for (int i = 0; i < co->ChildrenCount(); ++i) {
    TControl* c = AsVisibleControl(co->Children(i));
    // The control itself is skipped because it would always meet its own bounds when it is a child
    // of the owner. Nameless children are left out as well, so IsIntersectsAny does not count them
    // either.
    if (!c || c == ca || c->Name().isEmpty()) continue;
    if (!c->BoundsRect().intersects(ca->BoundsRect())) continue;
    names << c->Name();
    if (objects) *objects << c;
  }
  return names;
}

bool TQvFormMembers::IsIntersectsAny(TObject* a, TObject* owner) { return !IsIntersectsList(a, owner).isEmpty(); }

TDateTime TQvFormMembers::SQLDateTimeToDateTime(const QString& text) {
  // The separators are changed on a local copy, so the format settings used elsewhere stay as they
  // are.
  TFormatSettings fs = FormatSettings();
  fs.DateSeparator = u'-';
  fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  fs.TimeSeparator = u':';
  TDateTime v = 0;
  const QString t = text.trimmed();
  // Empty and unreadable texts both give the marker date, so callers can compare with kNoSqlDate
  // instead of catching an error.
  if (t.isEmpty() || !TryStrToDateTime(t, v, fs)) return kNoSqlDate;
  return v;
}

QString TQvFormMembers::DateTimeToSQLStr(TDateTime value) {
  // Minutes are written as "nn" because "mm" can also mean the month.
  return FormatDateTime(QStringLiteral("YYYY-MM-DD hh:nn:ss"), value, FormatSettings());
}

namespace {
// Holds the touch manager of the form or control that owns it (the platform's controls have
// no field for one); it goes with its owner.
class TQvTouchHolder : public TComponent {
public:
  explicit TQvTouchHolder(TComponent* owner) : TComponent(owner) {}
  TTouchManager Touch;
};
}  // namespace

TTouchManager* TQvFormMembers::TouchManager(TObject* target, bool create) {
  auto* owner = dynamic_cast<TComponent*>(target);
  if (!owner || !(dynamic_cast<TControl*>(target) || dynamic_cast<TForm*>(target))) return nullptr;
  // Looking for an existing holder first keeps one manager per owner, so gestures set by separate
  // calls add up. The returned pointer points into the holder and must not be kept longer than the
  // owner lives.
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TQvTouchHolder*>(owner->Components(i))) return &h->Touch;
  return create ? &(new TQvTouchHolder(owner))->Touch : nullptr;
}

void TQvFormMembers::SetTouchIG(TForm* form, int gesture, TObject* target) {
  // The class is checked before the gesture range, so a wrong target raises even when the ordinal
  // would be ignored.
  if (target && !dynamic_cast<TControl*>(target)) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  if (gesture < 0 || gesture > 7) return;
  TTouchManager* touch = TouchManager(target ? target : form);
  // Each ordinal is one bit: gesture 3 adds 1 shifted by 3, which is 8, and the OR keeps the bits
  // already set.
  if (touch) touch->SetInteractiveGestures(touch->InteractiveGestures() | (1u << unsigned(gesture)));
}

void TQvFormMembers::DoAnimateFloat(TObject* target, const QString& property, float value, float duration, int type,
                                    int interpolation) {
  auto* o = dynamic_cast<TFmxObject*>(target);
  if (!o) return;
  auto* a = new TFloatAnimation(o);
  a->SetParent(o);
  a->SetPropertyName(property);
  // The start value is taken from the property when the animation starts, so the caller supplies
  // just the end value.
  a->SetStartFromCurrent(true);
  a->SetStopValue(value);
  a->SetDuration(duration);
  // An ordinal outside the range is not cast to the enumeration; the animation keeps its default
  // type, and likewise its default interpolation below.
  if (type >= 0 && type <= 2) a->SetAnimationType(TAnimationType(type));
  if (interpolation >= 0 && interpolation <= int(TInterpolationType::Bounce))
    a->SetInterpolation(TInterpolationType(interpolation));
  // The animation passes itself as the handler's data, so that pointer is valid whenever its own
  // event fires. Finishing disables the animation but does not free it.
  a->OnFinish = TNotifyEvent::Make(a, [](void* d, TObject*) { static_cast<TFloatAnimation*>(d)->SetEnabled(false); });
  a->Start();
}

void TQvFormMembers::RemoveGridBinding(TForm* form, const QString& bindingName) {
  const QString name = bindingName.trimmed();
  if (!form || name.isEmpty()) return;
  // The name "Sales" removes both "Sales" and "BS_Sales". Each is looked up just before it is
  // freed, so a missing one does no harm.
  for (const QString& n : QStringList{name, QStringLiteral("BS_") + name})
    if (TComponent* c = form->FindComponent(n)) TObject::Free(c);
}

// Fills the grid with a text copy of the dataset and creates no live link, so later changes in the
// data need another call. The binding name serves only to remove an earlier binding.
void TQvFormMembers::AddNewGridBinding(TForm* form, TObject* gridObject, TObject* dataSetObject,
                                       const QString& bindingName) {
  auto* grid = dynamic_cast<TStringGrid*>(gridObject);
  auto* ds = dynamic_cast<TDataSet*>(dataSetObject);
  if (!form || !grid || !ds) return;
  QString name = bindingName.trimmed();
  if (name.isEmpty()) name = grid->Name() + QStringLiteral("BindingLink");
  RemoveGridBinding(form, name);
  if (ds->FieldCount() == 0) return;
  const bool readOnly = grid->ReadOnly();
  grid->SetReadOnly(false);
  grid->BeginUpdate();
  // The destructors undo the changes even when reading a field throws. They run in reverse order
  // of declaration: the dataset's controls are enabled first, then the grid's update ends, and
  // last its read-only flag returns.
  struct Restore {
    TStringGrid* G;
    bool R;
    ~Restore() {
      G->EndUpdate();
      G->SetReadOnly(R);
    }
  } restore{grid, readOnly};
  while (grid->ColumnCount() < ds->FieldCount()) grid->AddColumn();
  for (int i = 0; i < ds->FieldCount(); ++i) grid->Columns(i)->SetHeader(ds->Fields(i)->DisplayLabel());
  grid->SetRowCount(ds->RecordCount());
  ds->DisableControls();
  struct Enable {
    TDataSet* D;
    ~Enable() { D->EnableControls(); }
  } enable{ds};
  // The walk uses the dataset's own cursor and leaves it at the end, so a caller that needs the
  // current record must save it beforehand.
  ds->First();
  for (int row = 0; !ds->Eof(); ++row) {
    for (int col = 0; col < ds->FieldCount(); ++col) grid->SetCells(col, row, ds->Fields(col)->AsString());
    ds->Next();
  }
}

QString TQvFormMembers::AssetNameFromUrl(const QString& url) {
  const QUrl u(url.trimmed());
  QString path = u.isValid() ? u.path(QUrl::FullyEncoded) : url.trimmed();
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  // The path is split while still encoded and decoded afterwards. For "/img/a%2Fb.png" the last
  // segment is "a%2Fb.png", which decodes to "a/b.png"; the check below sees the slash and picks
  // the generated name.
  QString name = QUrl::fromPercentEncoding((slash >= 0 ? path.mid(slash + 1) : path).toUtf8());
  bool safe = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
  for (QChar c : name)
    if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) safe = false;
  if (!safe) name = QStringLiteral("asset_") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
  return name;
}

QString TQvFormMembers::AddAssetFromUrl(const QString& url, const QString& folder) {
  const QString u = url.trimmed();
  if (u.isEmpty()) return QString();
  // The name is worked out once, because a generated one contains the clock time and a second call
  // could give a different file.
  const QString target = QDir(folder).filePath(AssetNameFromUrl(u));
  const QString temp = target + QStringLiteral(".part");
  try {
    if (!QDir().mkpath(folder)) throw EInvalidOperation(QStringLiteral("Cannot create the folder %1").arg(folder));
    const QUrl parsed(u);
    const QString scheme = parsed.scheme().toLower();
    // Checked before the request, so other schemes never reach the HTTP client.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
      throw EInvalidOperation(QStringLiteral("Only http and https addresses can be downloaded"));
    THttpClient http;
    http.SetConnectTimeout(10000);
    http.SetResponseTimeout(20000);
    const THttpResponse r = http.Get(u);
    if (r.IsTransportError()) throw EInvalidOperation(r.ErrorMessage);
    if (!r.IsSuccess()) throw EInvalidOperation(QStringLiteral("Asset indirilemedi: HTTP %1").arg(r.StatusCode));
    QFile f(temp);
    // Opening, a short write and a failed flush are all tested while the target still holds its
    // old content.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(r.Body) != r.Body.size() || !f.flush())
      throw EInvalidOperation(QStringLiteral("Cannot write %1").arg(temp));
    f.close();
    // QFile::rename does not overwrite an existing file, so the old target has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target)) throw EInvalidOperation(QStringLiteral("Cannot write %1").arg(target));
  } catch (const Exception& e) {
    // The QFile in the try block is already destroyed and closed here, so the partial file can be
    // deleted. Failures are then raised again as one error type that names the address and the
    // target.
    QFile::remove(temp);
    throw EInvalidOperation(QStringLiteral("AddAssetFromUrl basarisiz (%1 -> %2): %3").arg(u, target, e.Message()));
  }
  return target;
}
