#pragma once
// The utility members of script forms: colours and background, children and intersections,
// SQL date texts, touch gestures, float animation, grid copies of a dataset and asset
// downloads.

#include "platform/rtl/datetime.h"
#include "platform/ui/graphics/alphacolor.h"

#include <QString>
#include <QStringList>
#include <functional>

class TComponent;
class TControl;
class TDataSet;
class TFmxObject;
class TForm;
class TObject;
class TStringList;

class TQvFormMembers {
public:
  static constexpr TAlphaColor kDefaultFormColor = 0xFFF6F8FC;
  static constexpr double kNoSqlDate = -693594;  // 0001-01-01

  // "#RRGGBB" becomes "$FFRRGGBB"; decimal or "$" hexadecimal; the low 32 bits.
  static TAlphaColor ParseFormColor(const QString& text, TAlphaColor fallback);
  static void SetFormColor(TForm* form, const QString& color, const QString& borderColor, int gradientKind);
  static void SetFormBGImage(TForm* form, const QString& source, const QString& projectFolder);

  static bool IsIntersectsWith(TObject* a, TObject* b);
  static bool IsIntersectsAny(TObject* a, TObject* owner);
  // Name and object of every child the previous test finds, in child order.
  static QStringList IsIntersectsList(TObject* a, TObject* owner, QList<TObject*>* objects = nullptr);

  static TDateTime SQLDateTimeToDateTime(const QString& text);
  static QString DateTimeToSQLStr(TDateTime value);

  // The touch manager of a form or control (made on first use, freed with it); null for
  // anything else, or when `create` is false and there is none yet.
  static class TTouchManager* TouchManager(TObject* target, bool create = true);
  // Adds the gesture ordinal 0..7 to the control's (else, for a null target, the form's) touch
  // manager; other ordinals change nothing, gestures are never removed. A target that is no
  // control: "Invalid class typecast".
  static void SetTouchIG(TForm* form, int gesture, TObject* target);
  static void DoAnimateFloat(TObject* target, const QString& property, float value, float duration, int type,
                             int interpolation);

  static void AddNewGridBinding(TForm* form, TObject* grid, TObject* dataSet, const QString& bindingName);
  static void RemoveGridBinding(TForm* form, const QString& bindingName);

  // Downloads the URL into `folder` (created when missing). The name is the URL's last
  // segment, percent-decoded once; an empty, ".", ".." or unsafe name (a "/", "\" or control
  // character) takes "asset_" + local time. The body goes to a file beside the target, moved
  // over it on 200-299; on any error nothing existing is touched. Returns the target path.
  static QString AddAssetFromUrl(const QString& url, const QString& folder);
  static QString AssetNameFromUrl(const QString& url);

  // Makes the script string list "qvIsIntersectsList" hands out, holding the names with their
  // objects (set by the script API, which owns the string list class).
  static std::function<TObject*(const QStringList& names, const QList<TObject*>& objects)> NewStringList;

  // The Pro components' picture loader (an http(s) address, a file under the project files
  // folder, or an asset name; false on any failure), and the Pro image's and button's own
  // image member (false for other objects); set by the script API, which owns them.
  static std::function<bool(const QString& source, class TBitmap* bitmap)> LoadPicture;
  static std::function<bool(TObject* target, const QString& source)> SetProImage;

  // "SetImage": the Pro image and button take the trimmed source through their own member; a
  // framework image loads it through the picture loader (an empty source clears it, a failed
  // load keeps the old picture); other objects are ignored.
  static void SetImage(TObject* target, const QString& source);

  // The project files folder the asset members use (set by the global object's owner).
  static std::function<QString()> ProjectFilesFolder;
};
