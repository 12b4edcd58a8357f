// The project's asset files and the map from asset names to download addresses.
//
// The assets folder is "Assets" under the data base (QUORVEL_DATA_DIR when set, else the program
// folder), the same base the script API keeps "Temp" under. The asset map is loaded from
// "Assets/GetAssets" for the project runner's current firm and project, lazily, once per pair.
// Everything here runs on the UI thread; LoadAssetMap and AddAsset block it for their request.
#pragma once

#include "platform/json/json.h"

#include <QString>
#include <QStringList>

inline constexpr qint64 kMaxAssetDownloadBytes = qint64(100) * 1024 * 1024;
inline constexpr int kAssetConnectTimeoutMs = 10000;
inline constexpr int kAssetDownloadSilenceMs = 60000;
inline constexpr int kAssetMapResponseTimeoutMs = 20000;

// The base the assets folder (and the script API's "Temp") lives under.
QString AssetsBaseDir();
// The trimmed folder, or the base joined with "Assets"; created when missing.
QString AssetsFolder(const QString& folder);
// Full paths of the files directly in the assets folder, sorted ignoring case.
QStringList ListAssetFiles(const QString& folder);
// Downloads (http/https) or copies a file into the assets folder; the path of the asset file, the
// older file's path when the add failed and one existed, else empty. Never raises.
QString AddAsset(const QString& folder, const QString& source, const QString& wantedName);
// The file name to use; raises EInvalidOperation for a name with a forbidden character.
QString AssetFileName(const QString& source, const QString& wantedName);

QString ResolveAssetUrl(const QString& name);
void LoadAssetMap(const QString& key);
void ResetAssetMap();
// The map's address for a lower-case name (tests and diagnostics).
QString AssetMapValue(const QString& key);
int AssetMapCount();

QString FirstNonEmptyField(const JsonObject& object, const QStringList& keys);
bool IsAssetReplyOk(const JsonObject& reply);
void IndexAssetEntry(const JsonObject& entry);
QString AssetNameFromUrl(const QString& text, const QString& mimeType);
void MapAssetName(const QString& name, const QString& address);
QString ExtensionForMimeType(const QString& mimeType);
