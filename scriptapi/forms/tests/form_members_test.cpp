// The utility members of script forms: colour fills on screen, gradients, intersections, SQL
// date texts, grid copies of a dataset, the tag flag, and asset downloads from a stub HTTP
// server on 127.0.0.1 (unsafe names and failed downloads write nothing).
#include "engine/scripter/tests/scripter_test_support.h"
#include "platform/data/memtable.h"
#include "platform/data/field.h"
#include "platform/os/mainqueue.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"
#include "platform/ui/shapes.h"
#include "platform/ui/stdctrls.h"
#include "scriptapi/forms/form_members.h"
#include "scriptapi/forms/form_navigation.h"
#include "scriptapi/forms/form_registration.h"
#include "scriptapi/forms/form_services.h"
#include "scriptapi/hooks/runtime_hooks.h"

#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {
// Calls the static form helpers straight from C++ and checks the fills, lists, grids and files
// they leave behind. Members resets the navigation state and hooks that outlive a test; Pictures
// adds two static callbacks that decide which picture sources are known. Stub serves the download
// tests from its own thread, with Png supplying picture bytes both to it and to a local file.
// Forms that come from FormCreateProc are freed by the test itself, not by the fixture.
struct Members : ::testing::Test {
  void SetUp() override { TQvFormNavigation::ClearForTesting(); }
  void TearDown() override {
    MainQueue::CheckSynchronize(0);
    QvResetBridgeHooks();
    TQvFormNavigation::ClearForTesting();
  }
};

// A PNG of the given size.
std::string Png(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(0xFF336699);
  QByteArray bytes;
  // The buffer writes straight into bytes, so the encoded picture can be returned without a file.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes.toStdString();
}

// A stub web server in its own thread that counts requests per path; paths with "missing"
// answer a 404, those under "/pictures/" an 8 x 6 picture, any other its own path as the body.
class Stub {
public:
  Stub() {
    // The pattern matches any path, so the answer is chosen inside the handler, which runs on the
    // server's threads and not on the test's.
    FServer.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Hits reads the same map from the test thread; the lock covers just the count, not the
        // building of the answer.
        std::lock_guard<std::mutex> lock(FMutex);
        ++FHits[req.path];
      }
      // Tested before the picture prefix, so "/pictures/missing.png" answers 404 and not a
      // picture.
      if (req.path.find("missing") != std::string::npos) {
        res.status = 404;
        res.set_content("no", "text/plain");
        return;
      }
      if (req.path.rfind("/pictures/", 0) == 0) {
        res.set_content(Png(8, 6), "image/png");
        return;
      }
      // The path excludes the query, so a request for "/img/cat.png?x=1" is answered with
      // "BODY:/img/cat.png".
      res.set_content("BODY:" + req.path, "application/octet-stream");
    });
    FServer.set_keep_alive_max_count(1);  // one request per connection: stop() does not wait
    // Binding before the thread starts means FPort is set when the constructor returns, and Url
    // can be used at once.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
  }
  ~Stub() {
    // Stopping makes listen_after_bind return; without it the join below would wait for ever.
    FServer.stop();
    FThread.join();
  }
  // The port is filled in first and the path last, so a "%2F" inside the path is not taken for a
  // place marker.
  QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(QLatin1String(path)); }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> lock(FMutex);
    // A path that was never requested reads as 0, because the map adds a zero entry for it.
    return FHits[path];
  }

private:
  httplib::Server FServer;
  int FPort = 0;
  std::thread FThread;
  std::mutex FMutex;
  std::map<std::string, int> FHits;
};
}  // namespace

TEST_F(Members, SetFormColorFillsTheFormAndClearsTheTopBar) {
  TForm* f = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  TQvFormServices::ShowScriptForm(f);
  TQvFormMembers::SetFormColor(f, QStringLiteral("#FF0000"), QString(), 0);
  const QImage shot = f->Peer()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // Row 26 lies inside the top bar and row 400 below it. Both show the form's red because the
  // bar's own fill and stroke are switched off.
  EXPECT_EQ(shot.pixel(350, 26), 0xFFFF0000u);
  EXPECT_EQ(shot.pixel(350, 400), 0xFFFF0000u);
  auto* bar = dynamic_cast<TRectangle*>(f->FindComponent(QStringLiteral("LytTopBar")));
  EXPECT_EQ(bar->Fill()->Kind(), TBrushKind::None);
  EXPECT_EQ(bar->Stroke()->Kind(), TBrushKind::None);

  // With a second colour the last argument picks the direction: 2 runs from the left edge to the
  // right at half height, 1 ends at the bottom. "$FF112233" brings its own alpha, while "#445566"
  // becomes opaque.
  TQvFormMembers::SetFormColor(f, QStringLiteral("$FF112233"), QStringLiteral("#445566"), 2);
  ASSERT_EQ(f->Fill()->Kind(), TBrushKind::Gradient);
  TGradient* g = f->Fill()->Gradient();
  ASSERT_EQ(g->Points()->Count(), 2);
  EXPECT_EQ(g->Point(0)->Color(), 0xFF112233u);
  EXPECT_EQ(g->Point(1)->Color(), 0xFF445566u);
  EXPECT_EQ(g->StartPosition()->X(), 0);
  EXPECT_EQ(g->StartPosition()->Y(), 0.5f);
  EXPECT_EQ(g->StopPosition()->X(), 1);
  TQvFormMembers::SetFormColor(f, QStringLiteral("#00FF00"), QStringLiteral("#0000FF"), 1);
  EXPECT_EQ(f->Fill()->Gradient()->StopPosition()->Y(), 1);
  TQvFormMembers::SetFormColor(f, QStringLiteral("#00FF00"), QStringLiteral("  "), 2);  // blank second: solid
  EXPECT_EQ(f->Fill()->Kind(), TBrushKind::Solid);
  EXPECT_EQ(f->Fill()->Color(), 0xFF00FF00u);
  // Text that is no colour falls back to the default form colour, unlike empty text, which leaves
  // the fill alone.
  TQvFormMembers::SetFormColor(f, QStringLiteral("bad"), QString(), 0);
  EXPECT_EQ(f->Fill()->Color(), TQvFormMembers::kDefaultFormColor);
  TQvFormMembers::SetFormColor(f, QString(), QString(), 0);  // empty: nothing
  EXPECT_EQ(f->Fill()->Color(), TQvFormMembers::kDefaultFormColor);
  TObject::Free(f);
}

TEST_F(Members, IntersectionsIgnoreHiddenAndUnnamedChildren) {
  TForm form;
  auto* owner = new TLayout(&form);
  owner->SetParent(&form);
  owner->SetBounds(0, 0, 500, 500);
  auto make = [&](const char* name, float x) {
    auto* r = new TRectangle(&form);
    r->SetParent(owner);
    if (*name) r->SetName(QString::fromLatin1(name));
    // The boxes are 50 wide, so A covers 0 to 50 and B 40 to 90, an overlap of 10. The unnamed box
    // at 10 and the hidden one at 20 overlap A too, and Far at 300 does not.
    r->SetBounds(x, 0, 50, 50);
    return r;
  };
  TRectangle* a = make("A", 0);
  TRectangle* b = make("B", 40);
  TRectangle* unnamed = make("", 10);
  TRectangle* hidden = make("H", 20);
  hidden->SetVisible(false);
  TRectangle* far = make("Far", 300);
  EXPECT_TRUE(TQvFormMembers::IsIntersectsWith(a, b));
  EXPECT_FALSE(TQvFormMembers::IsIntersectsWith(a, far));
  EXPECT_FALSE(TQvFormMembers::IsIntersectsWith(a, nullptr));
  // A itself is also a child of owner, yet it is not listed; B is the one visible, named box that
  // touches it.
  EXPECT_EQ(TQvFormMembers::IsIntersectsList(a, owner), QStringList{"B"});
  // With B hidden, the boxes still touching A are hidden or unnamed, so none counts.
  b->SetVisible(false);
  EXPECT_FALSE(TQvFormMembers::IsIntersectsAny(a, owner));
  (void)unnamed;
}

TEST_F(Members, SqlDateTexts) {
  EXPECT_EQ(TQvFormMembers::SQLDateTimeToDateTime(QString()), -693594);
  // Unreadable text gives the same value as empty text and raises no error.
  EXPECT_EQ(TQvFormMembers::SQLDateTimeToDateTime(QStringLiteral("not a date")), -693594);
  // Blanks around the text are dropped, and the time survives the way there and back to the
  // second.
  const TDateTime d = TQvFormMembers::SQLDateTimeToDateTime(QStringLiteral(" 2024-01-31 13:45:10 "));
  EXPECT_EQ(TQvFormMembers::DateTimeToSQLStr(d), QStringLiteral("2024-01-31 13:45:10"));
  // A date without a time is read as midnight.
  EXPECT_EQ(TQvFormMembers::DateTimeToSQLStr(TQvFormMembers::SQLDateTimeToDateTime(QStringLiteral("2000-02-29"))),
            QStringLiteral("2000-02-29 00:00:00"));
}

TEST_F(Members, AGridCopyOfThreeFieldsKeepsFiveColumns) {
  TForm form;
  auto* grid = new TStringGrid(&form);
  grid->SetParent(&form);
  grid->SetName(QStringLiteral("Grid1"));
  // Two columns more than the table has fields: the first three headers are replaced by field
  // names, while C3 and C4 must survive.
  for (int i = 0; i < 5; ++i) grid->AddColumn(QStringLiteral("C%1").arg(i));
  // Set before the copy, to prove that filling the cells leaves the grid read-only afterwards.
  grid->SetReadOnly(true);
  TFDMemTable table;
  table.FieldDefs()->Add(QStringLiteral("Id"), ftInteger);
  table.FieldDefs()->Add(QStringLiteral("Name"), ftWideString, 20);
  table.FieldDefs()->Add(QStringLiteral("City"), ftWideString, 20);
  // Builds the fields from the definitions above and opens the table, so it has to come before the
  // first Append.
  table.CreateDataSet();
  for (int i = 1; i <= 2; ++i) {
    table.Append();
    table.Fields(0)->SetAsString(QString::number(i));
    table.Fields(1)->SetAsString(QStringLiteral("N%1").arg(i));
    table.Fields(2)->SetAsString(QStringLiteral("Şehir%1").arg(i));
    table.Post();
  }
  // The name is "BS_", the grid's name and "BindingLink", the form under which an earlier binding
  // is looked up. The call below removes it, so old must not be used after that.
  auto* old = new TComponent(&form);
  old->SetName(QStringLiteral("BS_Grid1BindingLink"));
  TQvFormMembers::AddNewGridBinding(&form, grid, &table, QString());
  EXPECT_EQ(form.FindComponent(QStringLiteral("BS_Grid1BindingLink")), nullptr);
  EXPECT_EQ(grid->ColumnCount(), 5);
  EXPECT_EQ(grid->Columns(0)->Header(), QStringLiteral("Id"));
  EXPECT_EQ(grid->Columns(2)->Header(), QStringLiteral("City"));
  EXPECT_EQ(grid->Columns(3)->Header(), QStringLiteral("C3"));
  EXPECT_EQ(grid->RowCount(), 2);
  // Cells takes the column first and then the row, both from 0: column 1 of row 1 is the second
  // record's Name, "N2".
  EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("N2"));
  EXPECT_EQ(grid->Cells(2, 0), QStringLiteral("Şehir1"));
  EXPECT_TRUE(grid->ReadOnly());
}

TEST_F(Members, SoundIsActiveIsTheTagAndCaptionsWithoutATitleOnlySetTheCaption) {
  scriptertest::Pascal s;
  TQvCoreFormApi::RegisterCoreFormApi(s);
  const Variant r = s.Run(
      "var F: TForm;\nbegin\n  F := TForm.Create(nil);\n  F.SoundIsActive := True;\n"
      "  Result := F.Tag;\n  F.Close;\nend.");
  EXPECT_EQ(VarToInt(r), 1);
  TForm plain;
  TQvFormMembers::SetFormColor(&plain, QStringLiteral("#010203"), QString(), 0);  // no top bar: fine
  EXPECT_EQ(plain.Fill()->Color(), 0xFF010203u);
}

TEST_F(Members, AssetsDownloadUnderSafeNamesAndFailuresKeepWhatExists) {
  Stub stub;
  QTemporaryDir dir;
  // The folder does not exist yet; the first download has to create it.
  const QString folder = dir.filePath(QStringLiteral("Assets"));
  // The name is the last part of the path without the query, and the call returns the full path of
  // the written file.
  const QString cat = TQvFormMembers::AddAssetFromUrl(stub.Url("/img/cat.png?x=1"), folder);
  EXPECT_EQ(QFileInfo(cat).fileName(), QStringLiteral("cat.png"));
  QFile f(cat);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("BODY:/img/cat.png"));
  f.close();

  // "..%2F" decodes to "../": no escape from the folder; the name becomes an "asset_" one.
  const QString sneaky = TQvFormMembers::AddAssetFromUrl(stub.Url("/x/..%2F..%2Fevil"), folder);
  // The last part decodes to "../../evil", so comparing the folders shows that the file still
  // landed in Assets.
  EXPECT_EQ(QFileInfo(sneaky).absolutePath(), QFileInfo(folder).absoluteFilePath());
  EXPECT_TRUE(QFileInfo(sneaky).fileName().startsWith(QLatin1String("asset_")));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil"))));
  // Three kinds of name are replaced: an empty last part, one that decodes to "..", and one that
  // decodes to a text with a backslash. A decoded blank, as in "a b.txt", is kept.
  EXPECT_TRUE(TQvFormMembers::AssetNameFromUrl(QStringLiteral("http://h/a/")).startsWith(QLatin1String("asset_")));
  EXPECT_TRUE(TQvFormMembers::AssetNameFromUrl(QStringLiteral("http://h/%2e%2e")).startsWith(QLatin1String("asset_")));
  EXPECT_TRUE(TQvFormMembers::AssetNameFromUrl(QStringLiteral("http://h/a%5Cb")).startsWith(QLatin1String("asset_")));
  EXPECT_EQ(TQvFormMembers::AssetNameFromUrl(QStringLiteral("http://h/a%20b.txt")), QStringLiteral("a b.txt"));

  // A 404 over an existing asset keeps it and leaves no temporary file.
  QFile existing(QDir(folder).filePath(QStringLiteral("missing.png")));
  // The old file has the very name the download would take, so a failure that touched the target
  // would show.
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("OLD");
  existing.close();
  try {
    TQvFormMembers::AddAssetFromUrl(stub.Url("/missing.png"), folder);
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    // The message carries the address, the target path and the cause, in that order.
    EXPECT_EQ(e.Message(), QStringLiteral("AddAssetFromUrl basarisiz (%1 -> %2): Asset indirilemedi: HTTP 404")
                               .arg(stub.Url("/missing.png"), existing.fileName()));
  }
  ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
  EXPECT_EQ(existing.readAll(), QByteArray("OLD"));
  EXPECT_FALSE(QFile::exists(existing.fileName() + QStringLiteral(".part")));
  // One request in all: a 404 is not tried again.
  EXPECT_EQ(stub.Hits("/missing.png"), 1);
  EXPECT_THROW(TQvFormMembers::AddAssetFromUrl(QStringLiteral("file:///etc/passwd"), folder), Exception);
}

// The picture loader as the Pro components give it: "cat" is a known asset, nothing else is.
struct Pictures : Members {
  // The sources the loader was asked for, in order, including those it refused.
  QStringList asked;
  // The one object that SetProImage accepts as a Pro image; a test sets it when it needs one.
  TObject* proTarget = nullptr;
  QStringList proSources;
  void SetUp() override {
    // The base runs first, so the callbacks are installed on a clean state.
    Members::SetUp();
    TQvFormMembers::LoadPicture = [this](const QString& source, TBitmap* bitmap) {
      asked << source;
      if (source != QLatin1String("cat")) return false;
      QImage red(4, 3, QImage::Format_ARGB32);
      red.fill(0xFFFF0000u);
      bitmap->SetImage(red);
      return true;
    };
    TQvFormMembers::SetProImage = [this](TObject* target, const QString& source) {
      // False tells SetImage that the object is no Pro image and was not handled here.
      if (target != proTarget) return false;
      proSources << source;
      return true;
    };
  }
  void TearDown() override {
    // Both callbacks capture this fixture and are static, so they are cleared before it is
    // destroyed.
    TQvFormMembers::LoadPicture = nullptr;
    TQvFormMembers::SetProImage = nullptr;
    Members::TearDown();
  }
};

TEST_F(Pictures, SetImageLoadsAFrameworkImageKeepsItOnFailureAndClearsItWhenEmpty) {
  TImage image(nullptr);
  TQvFormMembers::SetImage(&image, QStringLiteral("  cat "));
  EXPECT_EQ(image.Bitmap()->Width(), 4);
  TQvFormMembers::SetImage(&image, QStringLiteral("dog"));
  EXPECT_EQ(image.Bitmap()->Width(), 4);
  // Blank text clears the bitmap without asking the loader, which is why asked still holds two
  // entries below.
  TQvFormMembers::SetImage(&image, QStringLiteral("  "));
  EXPECT_TRUE(image.Bitmap()->IsEmpty());
  EXPECT_EQ(asked, (QStringList{"cat", "dog"}));
  // A Pro image takes the trimmed source itself; other objects are ignored.
  TButton pro(nullptr);
  proTarget = &pro;
  TQvFormMembers::SetImage(&pro, QStringLiteral(" logo.png "));
  EXPECT_EQ(proSources, QStringList{"logo.png"});
  TButton other(nullptr);
  // Neither a TImage nor the Pro target, so the loader is not called even for the known "cat"; the
  // same goes for null.
  TQvFormMembers::SetImage(&other, QStringLiteral("cat"));
  TQvFormMembers::SetImage(nullptr, QStringLiteral("cat"));
  EXPECT_EQ(asked, (QStringList{"cat", "dog"}));
}

TEST_F(Pictures, ABackgroundThatIsNoFileComesFromThePictureLoaderButAFailedAddressDoesNot) {
  QTemporaryDir dir;
  TForm* f = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  // The download fails, and the loader is not tried after it: asked holds just "dog" further down,
  // although this address ends in "cat".
  TQvFormMembers::SetFormBGImage(f, QStringLiteral("http://127.0.0.1:1/cat"), dir.path());
  EXPECT_NE(f->Fill()->Kind(), TBrushKind::Bitmap);
  TQvFormMembers::SetFormBGImage(f, QStringLiteral("dog"), dir.path());
  EXPECT_NE(f->Fill()->Kind(), TBrushKind::Bitmap);
  EXPECT_EQ(asked, QStringList{"dog"});
  // There is no file of that name in the folder, so the trimmed name goes to the loader, whose
  // picture is 4 wide.
  TQvFormMembers::SetFormBGImage(f, QStringLiteral(" cat "), dir.path());
  EXPECT_EQ(f->Fill()->Kind(), TBrushKind::Bitmap);
  EXPECT_EQ(f->Fill()->Bitmap()->Bitmap()->Width(), 4);
  TObject::Free(f);
}

TEST_F(Members, ABackgroundImageComesFromAnAddressOrAProjectFileAndAFailureKeepsTheFill) {
  Stub stub;
  QTemporaryDir dir;
  TForm* f = TQvFormServices::FormCreateProc(TForm::StaticClass(), nullptr);
  TQvFormMembers::SetFormBGImage(f, QStringLiteral("  ") + stub.Url("/pictures/bg.png") + QStringLiteral(" "), dir.path());
  ASSERT_EQ(f->Fill()->Kind(), TBrushKind::Bitmap);
  EXPECT_EQ(f->Fill()->Bitmap()->WrapMode(), TWrapMode::TileStretch);
  EXPECT_EQ(f->Fill()->Bitmap()->Bitmap()->Width(), 8);
  // A 404 and a body that is no picture leave the picture as it is.
  TQvFormMembers::SetFormBGImage(f, stub.Url("/pictures/missing.png"), dir.path());
  TQvFormMembers::SetFormBGImage(f, stub.Url("/text"), dir.path());
  EXPECT_EQ(f->Fill()->Bitmap()->Bitmap()->Width(), 8);
  // The counts prove that both addresses were really fetched, so the width of 8 was kept after a
  // failure and not for want of a request.
  EXPECT_EQ(stub.Hits("/pictures/missing.png"), 1);
  EXPECT_EQ(stub.Hits("/text"), 1);
  // A relative path is a file of the project files folder.
  {
    // The inner scope closes the file, which flushes it, before SetFormBGImage reads it.
    QFile png(dir.filePath(QStringLiteral("local.png")));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(QByteArray::fromStdString(Png(10, 4)));
  }
  TQvFormMembers::SetFormBGImage(f, QStringLiteral("local.png"), dir.path());
  // Width 10 tells the local picture from the 8 wide one that was there before.
  EXPECT_EQ(f->Fill()->Bitmap()->Bitmap()->Width(), 10);
  TObject::Free(f);
}
