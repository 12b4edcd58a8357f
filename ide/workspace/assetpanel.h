#pragma once
// The assets dock panel: the project's cloud assets as a filterable column of preview cards, and
// the asset operations (add a link, upload a file, rename, replace an uploaded file, delete).
// Replies count only while their ticket is current, the panel lives and the host agrees.
//
// A failed upload of a new asset deletes it again, also when the service returned no upload
// address; a failed replacement puts the asset's old name, path, type and size back.

#include "ide/workspace/assetpreview.h"
#include "ide/workspace/cloudassetcalls.h"
#include "ide/workbench/kit/panelwait.h"
#include "platform/ui/stdctrls.h"

#include <functional>
#include <memory>

class TEdit;
class TKitButton;
class TFrameAssetAdd;
class TFrameAssetDetails;
class TFrameAssetEdit;
class TFrameConfirmModal;
class TGridLayout;
class TIDETheme;
class TVertScrollBox;

using TIDEAssetsCanAcceptEvent = std::function<bool()>;

inline constexpr float kAssetCardHeight = 176;
inline constexpr float kAssetCardMinWidth = 140;

class TFrameAssets : public TFrame {
public:
    explicit TFrameAssets(TComponent* AOwner = nullptr);
    ~TFrameAssets() override;

    void ApplyStrings();
    // Paints the panel and its overlays in the theme and rebuilds the cards in its colours.
    void ApplyTheme(TIDETheme* ATheme);
    void Reload();
    void InvalidateRequests();
    bool ConfirmVisible() const;
    bool HandleEscape();
    bool HandleEnter();
    void HideConfirm();
    void BtnAddClick();
    void EdtFilterChange();
    void LayoutCards();

    // The operations the add, details and edit overlays start.
    void AddLink(const QString& AUrl, const QString& AFileName, const QString& AFileType, qint64 AFileSize);
    void UploadFile(const QString& APath, const QString& AName);
    void CardClicked(int AIndex);
    void EditConfirmed(const QString& AName, bool AKeepCurrent, const QString& AReplacePath);
    void ReplaceFile(const QString& APath, const QString& AName, const TCloudAsset& AAsset);
    void AskDelete();
    // Opens an asset's address in the browser: web addresses only.
    static void OpenAssetLink(const QString& AUrl);

    QString AssetDisplayName(const TCloudAsset& AAsset) const;
    QString StorageLabel(int AStorageType) const;
    bool MatchesFilter(const TCloudAsset& AAsset) const;

    const QList<TCloudAsset>& Items() const { return FItems; }
    int DetailIndex() const { return FDetailIndex; }
    bool Busy() const { return FBusy; }
    TLabel* LblCount() const { return FLblCount; }
    TLabel* LblTitle() const { return FLblTitle; }
    TLabel* LblEmpty() const { return FLblEmpty; }
    TEdit* EdtFilter() const { return FEdtFilter; }
    TKitButton* BtnAdd() const { return FBtnAdd; }
    TKitButton* BtnRefresh() const { return FBtnRefresh; }
    TIDETheme* Theme() const { return FTheme; }
    const TIDEPanelWait& PanelWait() const { return FPanelWait; }
    TGridLayout* LytCards() const { return FLytCards; }
    TVertScrollBox* ScrCards() const { return FScrCards; }
    TFrameConfirmModal* Confirm() const { return FConfirm; }
    TFrameAssetAdd* AddOverlay() const { return FAdd; }
    TFrameAssetDetails* DetailsOverlay() const { return FDetails; }
    TFrameAssetEdit* EditOverlay() const { return FEdit; }
    // The open-file question for an asset file; false when cancelled.
    bool PickAssetFile(bool AImagesOnly, QString& APath);
    TIDEAssetPreviewCache& Preview() { return *FPreview; }

    TIDEAssetsCanAcceptEvent OnCanAccept;

private:
    // The delete question was answered yes: the asset shown in the details goes.
    void DeleteConfirmed();

    void BeginRequest();
    bool CanAcceptReply(int ATicket) const;
    bool CanAcceptInspection(int ATicket) const;
    void SetBusy(bool ABusy);
    void RebuildCards();
    void AddCard(int AIndex);
    void UpdateLabels();
    void ApplyButtonIcons();
    TIDETheme* LiveTheme() const;
    void FailureReply(const QString& AUserMessage);
    void StartSignedUpload(const TCloudAsset& AReply);
    void ClearPending();
    void EnsureOverlays();
    bool ProjectSelected(QString& AFirm, QString& AProject) const;
    bool ValidIndex(int AIndex) const { return AIndex >= 0 && AIndex < FItems.size(); }
    qint64 FileSizeOf(const QString& APath) const;
    // Runs AProc(ticket-checked) with the panel alive.
    template <class F>
    auto Accepting(int ATicket, F AProc);

    QString FFilter;
    TIDETheme* FTheme = nullptr;
    TIDEPanelWait FPanelWait;
    QList<TCloudAsset> FItems;
    int FLoadGen = 0, FLoadTicket = 0;
    // Link inspections count their own tickets: one started while the list loads leaves the
    // list's reply valid, and only the latest inspection counts.
    int FInspectGen = 0, FInspectTicket = 0;
    bool FAccepting = false, FBusy = false;
    std::unique_ptr<TIDEAssetPreviewCache> FPreview;
    TFrameConfirmModal* FConfirm = nullptr;
    TFrameAssetAdd* FAdd = nullptr;
    TFrameAssetDetails* FDetails = nullptr;
    TFrameAssetEdit* FEdit = nullptr;
    int FDetailIndex = -1;
    QString FPendingUrl, FPendingFilePath, FPendingFileType, FPendingUploadGuid;
    bool FRollbackOnUploadFail = false;
    bool FHasReplaceOriginal = false;
    TCloudAsset FReplaceOriginal;

    TLayout* FLytRoot = nullptr;
    TLabel* FLblTitle = nullptr;
    TKitButton *FBtnAdd = nullptr, *FBtnRefresh = nullptr;
    TLabel* FLblCount = nullptr;
    TEdit* FEdtFilter = nullptr;
    TVertScrollBox* FScrCards = nullptr;
    TGridLayout* FLytCards = nullptr;
    TLabel* FLblEmpty = nullptr;
    std::shared_ptr<TFrameAssets*> FAlive;
};
