/*
 * Declares a shared overlay base and three frames built on it that collect the user's input for
 * one asset and hand it on. The panel creates each frame once, binds its preview cache, assigns
 * the std::function events and then shows the frame through ShowChooser or ShowAsset. On a confirm
 * event the panel reads the answer back through getters such as FileName, FileType or KeepCurrent,
 * hides the frame and starts the request itself. Details and edit hold their own copy of the asset
 * they show, so they do not follow later changes to the panel's list.
 */
#pragma once
// The three overlays of the asset panel: add (choose link or device; a link is inspected 450 ms
// after the last edit and previewed), details (an asset's data and preview, edit and delete) and
// edit (rename; for uploaded assets a replacement image). They make no cloud calls: they raise
// events the panel answers.

#include "ide/workspace/cloudassetcalls.h"
#include "platform/ui/stdctrls.h"

#include <functional>

class TEdit;
class TKitButton;
class TIDEAssetPreviewCache;
class TRectangle;
class TTimer;
class TIDETheme;

using TAssetOverlayEvent = std::function<void(TObject* ASender)>;
using TAssetInspectRequestEvent = std::function<void(TObject* ASender, const QString& AUrl)>;

inline constexpr int kAssetInspectDelayMs = 450;

// Dim layer, centred card and content layout shared by the three overlays.
class TAssetOverlayBase : public TFrame {
public:
    TAssetOverlayBase(TComponent* AOwner, float AHeight);
    // Keeps the bare pointer without owning it. The panel owns the cache and binds it right after
    // creating each overlay, before the overlay is first shown.
    void BindPreview(TIDEAssetPreviewCache* APreview) { FPreview = APreview; }
    // Stores the theme and paints the overlay in it; nothing more without one.
    virtual void ApplyTheme(TIDETheme* ATheme) = 0;
    // Returns the stored pointer as it is, even if that theme has been destroyed since. Code that
    // wants to read colours should use LiveTheme, which checks this first.
    TIDETheme* Theme() const { return FTheme; }
    TRectangle* Card() const { return FCard; }

protected:
    // The theme when one is set and still alive, else null.
    TIDETheme* LiveTheme() const;
    // Painted in the overlay's theme, or in the presets' light look without one.
    void StyleButton(TKitButton* AButton, bool APrimary);
    // Card fill Panel and stroke Border; the preview frame PanelAlt and Border.
    void PaintCard(TRectangle* APreview);
    // Each overlay gives the click its own meaning: details treats it as Close and edit as Cancel,
    // so a click on the layer ends the edit the same way the cancel path does.
    virtual void OverlayClicked() = 0;
    TLabel* AddTitle(TControl* AParent);
    TLabel* AddCaption(TControl* AParent, float AHeight = 18);
    TEdit* AddEdit(TControl* AParent);
    TLayout* AddButtonRow(TControl* AParent);
    TKitButton* AddButton(TControl* AParent, TAlignLayout AAlign, float AWidth);
    TLayout* FCenter = nullptr;
    TRectangle* FCard = nullptr;
    TLayout* FContent = nullptr;
    // Null until BindPreview has run.
    TIDEAssetPreviewCache* FPreview = nullptr;
    TIDETheme* FTheme = nullptr;
};

// Works as a dialogue with the panel: the panel answers OnInspectRequest with either ApplyInspect
// or ApplyInspectFailed, and on OnConfirmLink it reads Url, FileName, FileType and FileSize before
// hiding the frame.
class TFrameAssetAdd : public TAssetOverlayBase {
public:
    explicit TFrameAssetAdd(TComponent* AOwner = nullptr);
    ~TFrameAssetAdd() override;
    void ApplyStrings();
    void ApplyTheme(TIDETheme* ATheme) override;
    void ShowChooser();
    void ShowLinkPage();
    void HideModal();
    // The panel calls this only for the reply to its newest inspection; replies to earlier
    // addresses are dropped there, so the result needs no matching against the URL here.
    void ApplyInspect(const TCloudInspectResult& AResult);
    void ApplyInspectFailed();
    QString Url() const;
    QString FileName() const;
    // May be empty when confirmed: the panel then guesses the type from the file name.
    const QString& FileType() const { return FFileType; }
    qint64 FileSize() const { return FFileSize; }
    bool HandleEscape();
    bool HandleEnter();
    void ChooseCloud();
    void Confirm();
    void Back();
    void Cancel();
    void UrlChanged();
    void FileNameChanged();
    void TimerTick();

    TEdit* EdtUrl() const { return FEdtUrl; }
    TEdit* EdtFileName() const { return FEdtFileName; }
    TEdit* EdtLocation() const { return FEdtLocation; }
    TKitButton* BtnConfirm() const { return FBtnConfirm; }
    TImage* ImgPreview() const { return FImgPreview; }
    TLabel* LblPreviewHint() const { return FLblPreviewHint; }
    TLayout* LytChooser() const { return FLytChooser; }
    TLayout* LytFromLink() const { return FLytFromLink; }
    TRectangle* RectLink() const { return FRectLink; }
    TRectangle* RectCloud() const { return FRectCloud; }
    // AIndex goes straight into a two-element array without a check, so 0 and 1 are the valid
    // values. The same holds for ChoiceText.
    TLabel* ChoiceTitle(int AIndex) const { return FChoiceTitle[AIndex]; }
    TLabel* ChoiceText(int AIndex) const { return FChoiceText[AIndex]; }
    TTimer* Timer() const { return FTimer; }

    // In the panel, OnChooseCloud opens a file dialog and hides this frame only once a file was
    // picked, so cancelling the dialog leaves the chooser open.
    TAssetOverlayEvent OnCancelled, OnChooseCloud, OnConfirmLink;
    TAssetInspectRequestEvent OnInspectRequest;

protected:
    void OverlayClicked() override;

private:
    void UpdateLocation();
    void UpdateConfirm();
    TLayout *FLytChooser = nullptr, *FLytFromLink = nullptr;
    TLabel *FLblTitle = nullptr, *FLblSub = nullptr, *FLblLinkTitle = nullptr, *FLblImageLink = nullptr,
           *FLblFileName = nullptr, *FLblLocation = nullptr, *FLblPreviewHint = nullptr;
    // The choice cards' title (tag 1) and description (tag 2): link card 0, device card 1.
    TLabel* FChoiceTitle[2] = {};
    TLabel* FChoiceText[2] = {};
    TRectangle *FRectLink = nullptr, *FRectCloud = nullptr, *FRectPreview = nullptr;
    TEdit *FEdtUrl = nullptr, *FEdtFileName = nullptr, *FEdtLocation = nullptr;
    TImage* FImgPreview = nullptr;
    TKitButton *FBtnCancel = nullptr, *FBtnBack = nullptr, *FBtnConfirm = nullptr;
    TTimer* FTimer = nullptr;
    bool FInspectOk = false;
    QString FFileType;
    qint64 FFileSize = 0;
};

// Shows one asset and offers edit and delete. The panel does not take the asset from the sender of
// these events; it uses the index it stored when the card was clicked, so that index must be set
// before ShowAsset is called.
class TFrameAssetDetails : public TAssetOverlayBase {
public:
    explicit TFrameAssetDetails(TComponent* AOwner = nullptr);
    void ApplyStrings();
    void ApplyTheme(TIDETheme* ATheme) override;
    void ShowAsset(const TCloudAsset& AAsset);
    void HideModal();
    const TCloudAsset& Asset() const { return FAsset; }
    bool HandleEscape();
    // Enter does nothing here, so it cannot set off edit or delete by accident. The panel's own
    // HandleEnter does not ask this overlay either.
    bool HandleEnter() { return false; }
    void Close();
    void LinkClicked();

    TLabel* LblNameVal() const { return FLblNameVal; }
    TLabel* LblSizeVal() const { return FLblSizeVal; }
    TLabel* LblCreatedVal() const { return FLblCreatedVal; }
    TLabel* LblLinkVal() const { return FLblLinkVal; }
    TKitButton* BtnEdit() const { return FBtnEdit; }
    TKitButton* BtnDelete() const { return FBtnDelete; }
    TKitButton* BtnClose() const { return FBtnClose; }

    TAssetOverlayEvent OnEdit, OnDelete, OnClosed;

protected:
    void OverlayClicked() override { Close(); }

private:
    TLabel* FLblTitle = nullptr;
    TImage* FImgPreview = nullptr;
    TRectangle* FRectPreview = nullptr;
    TLabel *FLblNameCap, *FLblNameVal, *FLblTypeCap, *FLblTypeVal, *FLblSizeCap, *FLblSizeVal, *FLblLinkCap, *FLblLinkVal,
        *FLblCreatedCap, *FLblCreatedVal, *FLblUpdatedCap, *FLblUpdatedVal;
    TKitButton *FBtnClose = nullptr, *FBtnEdit = nullptr, *FBtnDelete = nullptr;
    // A copy held by value: it stays readable when the panel's list is replaced by a reload.
    TCloudAsset FAsset;
};

// Collects a new name and, where offered, a replacement file. Nothing is changed until
// OnConfirmed, when the panel reads FileName, KeepCurrent and ReplacePath and decides between a
// rename and a new upload.
class TFrameAssetEdit : public TAssetOverlayBase {
public:
    explicit TFrameAssetEdit(TComponent* AOwner = nullptr);
    void ApplyStrings();
    void ApplyTheme(TIDETheme* ATheme) override;
    void ShowAsset(const TCloudAsset& AAsset);
    // The panel passes a path here only after its guessed content type began with image/; other
    // files end in an error message and leave the current choice as it was.
    void SetReplaceFile(const QString& APath);
    void HideModal();
    // An empty result makes the panel ignore OnConfirmed, and the overlay stays open.
    QString FileName() const;
    const QString& ReplacePath() const { return FReplacePath; }
    // True also when replacing was chosen but no file was picked: with FKeepCurrent false and an
    // empty FReplacePath the result is still true, so a caller that gets false can rely on having
    // a path.
    bool KeepCurrent() const { return FKeepCurrent || FReplacePath.isEmpty(); }
    const TCloudAsset& Asset() const { return FAsset; }
    bool HandleEscape();
    bool HandleEnter();
    void KeepClicked();
    void UploadClicked();
    void Cancel();
    void Confirm();

    TEdit* EdtFileName() const { return FEdtFileName; }
    TEdit* EdtLocation() const { return FEdtLocation; }
    TLayout* LytReplace() const { return FLytReplace; }
    TKitButton* BtnChooseFile() const { return FBtnChooseFile; }
    TKitButton* BtnKeep() const { return FBtnKeep; }
    TKitButton* BtnUpload() const { return FBtnUpload; }
    TKitButton* BtnConfirm() const { return FBtnConfirm; }
    TImage* ImgPreview() const { return FImgPreview; }

    // The panel answers OnCancelled by showing the details of the same asset again, and OnPickFile
    // with a file dialog whose accepted result comes back through SetReplaceFile.
    TAssetOverlayEvent OnConfirmed, OnCancelled, OnPickFile;

protected:
    void OverlayClicked() override { Cancel(); }

private:
    void UpdateLocation();
    void UpdateReplaceSection();
    void ApplyOwnPreview();
    void StyleChoices();
    TLabel *FLblTitle = nullptr, *FLblFileName = nullptr, *FLblLocation = nullptr, *FLblReplace = nullptr;
    TImage* FImgPreview = nullptr;
    TRectangle* FRectPreview = nullptr;
    TEdit *FEdtFileName = nullptr, *FEdtLocation = nullptr;
    TLayout* FLytReplace = nullptr;
    TKitButton *FBtnChooseFile = nullptr, *FBtnKeep = nullptr, *FBtnUpload = nullptr, *FBtnCancel = nullptr,
            *FBtnConfirm = nullptr;
    TCloudAsset FAsset;
    QString FReplacePath;
    // Starts as true, so the existing file stays unless the user chooses otherwise.
    bool FKeepCurrent = true;
};
