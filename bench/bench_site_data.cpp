// Loading and saving a full data file: 800 named users with codes, a full
// name history, 8 configured controllers and a few operators. The save runs
// the whole backup rotation as the program does after every change.
#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/CodeText.h"
#include "site/NameHistory.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class NoBoxes : public kvr::MessageService {
public:
    // Answers at once with OK, so a message raised during a save or load cannot hold up the run
    // waiting for a click.
    kvr::MsgButton show(const kvr::MessageRequest &) override { return kvr::MsgOk; }
};

std::unique_ptr<kvr::SiteData> fullSite()
{
    auto site = std::make_unique<kvr::SiteData>();
    // Defaults go in first; set later, they could overwrite the values filled in below.
    kvr::SiteDataFile::setDefaults(*site);
    for (int i = 0; i < kvr::UserCount; ++i) {
        kvr::UserStruct &u = site->Users[i];
        // The number is padded to three digits, so user 7 becomes "Employee number 007" plus two
        // accented letters, which puts non-ASCII text in each name.
        u.Name = u"Employee number %1 \u00e9\u00e8"_s.arg(i, 3, 10, QChar(u'0'));
        (void)kvr::TextToCode(QString::number(100000 + i * 13), u.Code);
        u.OutputModes.fill(uint8_t(i % 3));
        // Gives each user a different value: user 2 gets 172800, and user 799 gets 69033600, well
        // within 32 bits.
        u.NameValidFrom = uint32_t(i * 86400);
    }
    for (int n = 0; n < kvr::BackupUserCount; ++n)
        kvr::NameHistory::AddBackupUser(*site, {uint16_t(n), u"Former name %1"_s.arg(n), uint32_t(n), 0});
    for (int k = 0; k < kvr::ControllerCount; ++k) {
        // Cycles through types 1 to 6 and never gives 0; controllers 6 and 7 get 1 and 2 again.
        site->Controllers[k].Type = uint8_t(k % 6 + 1);
        (void)kvr::TextToCode(QString::number(9000 + k), site->Controllers[k].ManagementCode);
    }
    site->Operators = {{u"admin"_s, u"adminpass"_s, 1},
                       {u"manager"_s, u"managerpass"_s, 2},
                       {u"guard"_s, u"guardpass"_s, 3},
                       {u"night"_s, u"nightpass"_s, 3}};
    return site;
}

// The temporary directory is removed with this object, so declare it before the store, which is
// then destroyed first.
struct Folder {
    QTemporaryDir dir;
    kvr::AppState state;
    NoBoxes boxes;
    Folder() { state.AppDir = dir.path() + u'/'; }
};

void BM_SaveSiteData(benchmark::State &st)
{
    Folder folder;
    auto site = fullSite();
    kvr::SiteStore store(*site, folder.state, folder.boxes);
    for (auto _ : st) {
        if (!store.SaveSiteData())
            st.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveSiteData)->Unit(benchmark::kMillisecond);

void BM_LoadSiteData(benchmark::State &st)
{
    Folder folder;
    auto site = fullSite();
    kvr::SiteStore store(*site, folder.state, folder.boxes);
    // The folder starts out empty, so the file to load is written here, before timing begins.
    store.SaveSiteData();
    for (auto _ : st) {
        if (!store.LoadSiteData(false))
            st.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadSiteData)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
