/*
 * Forwards the table list, query and schema calls to the API client and hands its answers on
 * without the sender argument: the payload goes to ASuccess, the error's user message to AError.
 */
#include "ide/workspace/cloudtemplatecalls.h"

#include "ide/cloud/apiasset.h"
#include "ide/cloud/apitypes.h"
#include "ide/cloud/quorvelapi.h"

namespace {

// The event keeps its own copy of AError, so it still works after the calling function has
// returned. With an empty AError the error is dropped.
TQuorvelApiErrorEvent ErrorOf(TCloudErrorProc AError)
{
    return [AError](TObject*, const TQuorvelApiError& e) {
        if (AError)
            AError(e.UserMessage());
    };
}

} // namespace

// ASuccess must not be empty here or in the two functions below: it is called unchecked, and an
// empty std::function throws.
void CloudProjectTables(const QString& AFirm, const QString& AProject,
                        std::function<void(const QList<TCloudTableInfo>&)> ASuccess, TCloudErrorProc AError)
{
    QuorvelApiClient().Template().ProjectTables(
        AFirm, AProject, [ASuccess](TObject*, const QList<TCloudTableInfo>& t) { ASuccess(t); }, ErrorOf(AError));
}

void CloudExecuteQuery(const QString& AFirm, const QString& AProject, const QString& AQueryText,
                       std::function<void(const QList<TCloudQueryTable>&)> ASuccess, TCloudErrorProc AError)
{
    QuorvelApiClient().Template().ExecuteQuery(
        AFirm, AProject, AQueryText, [ASuccess](TObject*, const QList<TCloudQueryTable>& t) { ASuccess(t); },
        ErrorOf(AError));
}

void CloudTableSchema(const QString& AFirm, const QString& AProject, const QString& ATableName,
                      std::function<void(const TCloudQueryTable&)> ASuccess, TCloudErrorProc AError)
{
    QuorvelApiClient().Template().TableSchema(
        AFirm, AProject, ATableName, [ASuccess](TObject*, const TCloudQueryTable& t) { ASuccess(t); }, ErrorOf(AError));
}
