// The model behind the visual form designer: turns a form unit's form text into live controls
// on a design surface, lets them be selected and edited, and writes them back as form text with
// the unit's event lines under their object lines.
//
// Form text is untrusted (the cloud, the form-text view, the clipboard): everything is read in
// design state, only the form and the catalogue's classes are created (anything else is kept as
// written and given back on save), sizes and counts are bounded, and a text that cannot be read
// leaves the designer unloaded so nothing partly read is ever saved over it.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <memory>

class TClassInfo;
class TComponent;
class TControl;
class TFmxObject;
class TForm;
class TIDEComponentCatalog;
class TIDEDocument;
class TLayout;
class TObjUnknownStore;
class TRectangle;
class TStringList;

// Scoped: the anchor kinds of the UI layer use the same short names.
enum class TIDEAlignKind { akLeft, akRight, akTop, akBottom, akHCenter, akVCenter };

// Marker tags of the controls that are not part of the designed form.
inline constexpr const char* kDesignerChromeTag = "__qvide_chrome";
inline constexpr const char* kDesignerGuideTag = "__qvide_guide";

// Bounds on untrusted form text.
inline constexpr qsizetype kMaxDesignTextChars = 32 * 1024 * 1024;
inline constexpr int kMaxDesignObjects = 10000;
inline constexpr double kMaxDesignCoordinate = 1000000;
inline constexpr double kMaxDesignSurfaceSide = 10000;

class TIDEDesigner {
public:
  explicit TIDEDesigner(TComponent* AOwner);
  ~TIDEDesigner();
  TIDEDesigner(const TIDEDesigner&) = delete;
  TIDEDesigner& operator=(const TIDEDesigner&) = delete;

  void SetCatalog(TIDEComponentCatalog* ACatalog);
  TIDEComponentCatalog* Catalog() const { return FCatalog; }
  void AttachHost(TControl* AHost);

  // Reads the document's form text into a new edit form; EQuorvelException "Failed to load form
  // DFM (<doc>): <why>" leaves the designer unloaded and the document unchanged.
  void LoadFromDocument(TIDEDocument* ADoc);
  // Writes the design back; only into the document last loaded, and only while its form text
  // is still the one last loaded or written (a text changed behind the designer wins).
  void SaveToDocument(TIDEDocument* ADoc);
  void Clear();
  // A load succeeded (and no later one failed).
  bool Loaded() const { return FLoaded; }
  // Only the form, the catalogue's classes and their part classes are created from form text.
  static bool IsAllowedClass(const TClassInfo* AClass);

  void MarkDirty() { FDirty = true; }
  void ClearDirty() { FDirty = false; }
  void RefreshHostBounds();

  static void SanitizeDfm(TStringList& ALines);
  static void SanitizeDfmForPersist(TStringList& ALines);
  static bool IsInternalChild(const TFmxObject* AObj);
  static TControl* ResolveUserControl(TControl* AControl);
  static bool IsChrome(const TFmxObject* AObj);
  static bool IsGuide(const TFmxObject* AObj);
  static void ReadDfmHeader(const TStringList& ALines, QString& AName, QString& AClass);
  static void RewriteDfmHeader(TStringList& ALines, const QString& AName, const QString& AClass);
  QString ResolveRootClassName() const;

  TForm* EditForm() const { return FEditForm; }
  TLayout* Surface() const { return FSurface; }
  TRectangle* SurfaceBackground() const { return FSurfaceBg; }
  bool Dirty() const { return FDirty; }
  bool Updating() const { return FUpdating; }
  bool SnapToGrid() const { return FSnapToGrid; }
  void SetSnapToGrid(bool v) { FSnapToGrid = v; }
  bool ShowGrid() const { return FShowGrid; }
  void SetShowGrid(bool v);
  float GridSize() const { return FGridSize; }
  void SetGridSize(float v);
  TObjUnknownStore& UnknownStore() { return *FUnknown; }

  // Guides.
  void AddDesignGuide(TControl* AControl);
  void AddDesignGuides(TFmxObject* AStart = nullptr);
  void RemoveDesignGuides(TFmxObject* ARoot);

  // Selection.
  bool IsSelectable(const TControl* AControl) const;
  void SelectControl(TControl* AControl);
  void AddToSelection(TControl* AControl);
  void ToggleSelection(TControl* AControl);
  void ClearSelection() { FSelection.clear(); }
  bool IsSelected(const TControl* AControl) const { return FSelection.contains(const_cast<TControl*>(AControl)); }
  TControl* SelectedAt(int AIndex);
  TControl* Selected();
  int SelectedCount();
  QList<TControl*> SelectionRoots();
  void SelectAt(QPointF ALocalPos);
  void SelectControlsInRect(QRectF ASurfaceRect, bool AAdditive);
  void SelectAll();
  TControl* ResolvePickControl(TControl* AHit, bool AAlt);
  QString SelectionNames();
  void SelectByNames(const QString& ANames);

  // Hit testing and parenting.
  TControl* FindControlAt(TFmxObject* AParent, QPointF P);
  bool CanParent(const TControl* ACtrl, TIDEComponentCatalog* ACatalog = nullptr) const;
  bool CanReparent(TControl* AChild, TControl* ANewParent, TIDEComponentCatalog* ACatalog = nullptr) const;
  bool ReparentControl(TControl* AChild, TControl* ANewParent, TIDEComponentCatalog* ACatalog = nullptr);

  // Deleting and z-order.
  bool CanDeleteSelected();
  bool CanCopySelected() { return CanDeleteSelected(); }
  bool DeleteSelected(TStringList* ADeletedNames = nullptr);
  bool BringSelectedToFront();
  bool SendSelectedToBack();

  // Names: the edit form's components, names inside kept blocks, the root's and the unit's.
  bool NameInUse(const QString& AName, const TComponent* AExcept = nullptr) const;
  QString UniqueComponentName(const QString& AClassName) const;
  void EnsureUniqueNames(TControl* AControl, const TControl* AExcept);

  // Placing and the clipboard.
  TControl* PlaceControl(const QString& AClassName, QPointF ALocalPos, TIDEComponentCatalog* ACatalog = nullptr);
  QString ComponentToDfmText(TControl* AControl);
  TControl* DfmTextToComponent(const QString& AText, TFmxObject* AParent, QPointF APosition);
  bool CopySelected();
  bool CutSelected(TStringList* ADeletedNames = nullptr);
  bool CanPaste() const { return !FClipboard.isEmpty() && FSurface; }
  bool PasteAt(QPointF ALocalPos);
  bool DuplicateSelected();
  const QStringList& Clipboard() const { return FClipboard; }

  // Arranging.
  float SnapValue(float AValue) const;
  bool NudgeSelected(float ADX, float ADY);
  bool ResizeSelected(float ADW, float ADH);
  bool SnapSelectedToGrid();
  bool AlignSelected(TIDEAlignKind AKind);
  bool SameSizeSelected(bool AWidth, bool AHeight);
  bool DistributeSelected(bool AHorizontal);

  // The design controls written inside `AParent` (the surface's for the edit form).
  QList<TComponent*> DesignChildren(TComponent* AParent) const;

private:
  void EnsureSurface();
  void MoveControls(TFmxObject* ASource, TFmxObject* ATarget);
  void FreeEditForm();
  void ClearSurfaceControls();
  void PurgeSelection();
  TForm* EnsureEditForm();
  TControl* FindParentAt(QPointF ALocalPos, TIDEComponentCatalog* ACatalog);
  QPointF ToParentCoords(QPointF ASurfacePos, TFmxObject* AParent) const;
  QSizeF ParentBounds(const TControl* AControl) const;
  QString WriteDesign();
  void ReadInto(const QString& AText, TStringList& AOriginal, const TStringList& AProcessed);
  void CollectKeptNames(QSet<QString>& ANames) const;
  struct TNameIndex;
  void BuildNameIndex(TNameIndex& AIndex) const;
  TControl* PasteText(const QString& AText, TFmxObject* AParent, QPointF APosition, TNameIndex& ANames);
  bool IsDesignControl(const TFmxObject* AObj) const;

  TComponent* FOwner;
  TControl* FHost = nullptr;
  TForm* FEditForm = nullptr;
  TLayout* FSurface = nullptr;
  TRectangle* FSurfaceBg = nullptr;
  QList<TControl*> FSelection;
  TIDEComponentCatalog* FCatalog = nullptr;
  QString FDocName;
  QString FFormSource;
  QString FRootObjectName, FRootClassName;
  bool FDirty = false;
  bool FUpdating = false;
  bool FLoaded = false;
  bool FLoadFailed = false;
  // The document last loaded and its form text as last loaded or written.
  TIDEDocument* FDocument = nullptr;
  QString FDocumentText;
  QStringList FClipboard;
  int FClipboardOffset = 0;
  bool FSnapToGrid = true, FShowGrid = true;
  float FGridSize = 8;
  std::unique_ptr<TObjUnknownStore> FUnknown;
};
