#pragma once
#include "DecoderTestSite.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"

#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "common/FileOps.h"
#include "events/EventListModel.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <memory>

namespace kvr::test {

// One run of the program's collecting side over a folder: the log with its
// pending file, the decoder and the retriever on a scripted logger. The files
// go through `disk`: the real file system, or one in memory that records
// every operation.
struct CollectingProgram {
    CollectingProgram(const QString &appDir, QStringList &trace, FileOps &disk = FileOps::system())
        : clock(QDateTime::currentDateTimeUtc(), QTimeZone::utc()), list(state),
          file(state, messages, clock, disk), log(state, clock, list, file), site(makeDecoderSite()),
          decoder(*site, sync), channel(trace),
          retriever(channel, shell, decoder, [this](const EventStruct &e) { log.LogEvent(e); })
    {
        state.AppDir = appDir;
        retriever.setPending(&log.pending());
    }

    AppState state;
    FakeMessageService messages;
    FixedClock clock;
    EventListModel list;
    EventLogFile file;
    EventLog log;
    std::unique_ptr<SiteData> site;
    FakeSiteSync sync;
    EventDecoder decoder;
    FakeShell shell;
    ScriptedChannel channel;
    EventRetriever retriever;
};

} // namespace kvr::test
