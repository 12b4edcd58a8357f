/*
 * Turns icon names into SVG text from compiled-in resources and puts it on controls as a tagged
 * child icon. A name is mapped to a resource name, read once and cached, and a missing one is
 * logged once. SetControlIcon creates or reuses the child, while the two button routines choose
 * size and placement and make room for it. The caches are plain static containers without locking,
 * so calls belong on one thread.
 */
#include "ide/workbench/kit/icons.h"

#include "ide/model/applog.h"
#include "ide/workbench/kit/svgicon.h"
#include "platform/kit/kitbutton.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/formtext.h"
#include "platform/ui/stdctrls.h"

#include <QFile>
#include <QHash>
#include <QSet>

// The resources live in this static library: register them before the first lookup.
static void InitIconResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(qv_ide_kit_icons);
    return true;
  }();
  (void)done;
}

namespace {

// Keyed by the trimmed name as the caller wrote it, so "save" and "SAVE" get separate entries with
// the same text.
QHash<QString, QString>& TextCache() {
  static QHash<QString, QString> cache;
  return cache;
}

// Keyed by resource name, so different spellings of one missing icon give a single warning.
QSet<QString>& WarnedNames() {
  static QSet<QString> warned;
  return warned;
}

// Only names of A-Z, 0-9 and "_" after the prefix name a compiled-in icon.
bool IsResourceName(const QString& AName) {
  for (QChar c : AName)
    if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
          c == QLatin1Char('_')))
      return false;
  return !AName.isEmpty();
}

QString ReadIconResource(const QString& AResource) {
  // The check keeps slashes and dots out of the path built below; a rejected name looks the same
  // as a missing icon.
  if (!IsResourceName(AResource)) return QString();
  InitIconResources();
  QFile f(QStringLiteral(":/qvide/icons/") + AResource);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QString text = QString::fromUtf8(f.readAll());
  // Drops a byte order mark if decoding left one, so the text starts with the markup itself.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

}  // namespace

// For example " git-branch " becomes "ICON_GIT_BRANCH".
QString IconResourceName(const QString& AName) {
  QString n = AName.trimmed().toUpper();
  n.replace(QLatin1Char('-'), QLatin1Char('_'));
  return QStringLiteral("ICON_") + n;
}

QString LoadIconSvg(const QString& AName) {
  const QString name = AName.trimmed();
  if (name.isEmpty()) return QString();
  auto& cache = TextCache();
  if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
  const QString resource = IconResourceName(name);
  QString text = ReadIconResource(resource);
  if (text.isEmpty()) {
    if (!WarnedNames().contains(resource)) {
      WarnedNames().insert(resource);
      LogWarn(QStringLiteral("SVG icon resource missing: ") + resource);
    }
    text = QString();
  }
  // Misses are cached too, as empty text, so a missing icon is not looked up again on each repaint
  // or restyle.
  cache.insert(name, text);
  return text;
}

// Checks type and tag among the direct children, so an SVG icon placed there for another purpose
// is not taken over.
TIDESvgIcon* GetControlIcon(TControl* AControl) {
  if (!AControl) return nullptr;
  for (int i = 0; i < AControl->ChildrenCount(); ++i)
    if (auto* icon = dynamic_cast<TIDESvgIcon*>(AControl->Children(i)); icon && icon->Tag() == kIconChildTag) return icon;
  return nullptr;
}

void SetControlIcon(TControl* AControl, const QString& AName, float ASize, TAlphaColor AColor, TAlignLayout AAlign) {
  if (!AControl) return;
  const QString svg = LoadIconSvg(AName);
  TIDESvgIcon* icon = GetControlIcon(AControl);
  if (svg.isEmpty()) {
    // The old icon is hidden, not deleted; a later call with a valid name reuses and shows it.
    if (icon) icon->SetVisible(false);
    return;
  }
  if (!icon) {
    icon = new TIDESvgIcon(AControl);
    icon->SetTag(kIconChildTag);
    // The icon ignores the mouse so that clicks on it reach the control.
    icon->SetHitTest(false);
    SetInternalChild(icon);
    icon->SetParent(AControl);
  }
  // Sizes under 8, including 0, fall back to 16.
  const float size = ASize < 8 ? 16 : ASize;
  icon->SetAlign(AAlign);
  icon->SetBounds(icon->Position()->X(), icon->Position()->Y(), size, size);
  if (AAlign == TAlignLayout::Left) icon->Margins()->SetAll(6, 6, 2, 6);
  else icon->Margins()->SetAll(0, 0, 0, 0);
  icon->SetWrapMode(TImageWrapMode::Fit);
  icon->SetSource(svg);
  icon->SetOverrideColor(AColor);
  icon->SetVisible(true);
  icon->BringToFront();
  AControl->Realign();
}

void SetButtonIcon(TCustomButton* ABtn, const QString& AName, TAlphaColor AColor, bool AIconOnly) {
  if (!ABtn || LoadIconSvg(AName).isEmpty()) return;
  if (AIconOnly) {
    SetControlIcon(ABtn, AName, 18, AColor, TAlignLayout::Center);
    return;
  }
  const TAlignLayout a = ABtn->Align();
  // Widens the button only when it gets its first icon, so repeated calls do not make it grow: 80
  // becomes 102 once. Other alignments are skipped because there the layout sets the width.
  if (!GetControlIcon(ABtn) && (a == TAlignLayout::None || a == TAlignLayout::Left || a == TAlignLayout::Right))
    ABtn->SetWidth(ABtn->Width() + 22);
  SetControlIcon(ABtn, AName, 16, AColor, TAlignLayout::Left);
}

void SetKitButtonIcon(TKitButton* ABtn, const QString& AName, TAlphaColor AColor, bool AIconOnly) {
  if (!ABtn || LoadIconSvg(AName).isEmpty()) return;
  if (AIconOnly) {
    SetControlIcon(ABtn, AName, 18, AColor, TAlignLayout::Center);
    ABtn->SetTextVisible(false);
  } else {
    const TAlignLayout a = ABtn->Align();
    if (!GetControlIcon(ABtn) && (a == TAlignLayout::None || a == TAlignLayout::Left || a == TAlignLayout::Right))
      ABtn->SetWidth(ABtn->Width() + 22);
    SetControlIcon(ABtn, AName, 16, AColor, TAlignLayout::Left);
  }
  // Comes last because the child may only just have been created; the button is handed the same
  // icon that GetControlIcon finds.
  ABtn->SetIcon(GetControlIcon(ABtn));
}
