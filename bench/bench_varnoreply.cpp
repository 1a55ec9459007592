// The memory a hostile VARNO reply takes while it is inflated and split; run it
// under an address-space limit to see that it stays within it:
//   prlimit --as=3000000000 build/bench/bench_varnoreply members [count]
// inflates a body of `count` gzip members of two bytes each (50,000 unless given);
//   prlimit --as=3000000000 build/bench/bench_varnoreply separators [megabytes]
// inflates one gzip member of a record identifier and `megabytes` million field
// separators (250 unless given), then splits the reply as a table list, a field
// list and records. The last line reads peak_kb=<VmPeak> hwm_kb=<VmHWM>.
#include "support/varnofixtures.h"
#include "varnoimport/varnotexts.h"
#include "varnoimport/varnotosqlite.h"

#include <cstdio>

namespace {

const char* failureName(VARNOtoSQlite::RequestFailure failure)
{
    using VARNOtoSQlite::RequestFailure;
    switch (failure) {
    case RequestFailure::None: return "none";
    case RequestFailure::TimedOut: return "timed out";
    case RequestFailure::Damaged: return "damaged";
    case RequestFailure::TooLarge: return "too large";
    case RequestFailure::Cancelled: return "cancelled";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    using namespace VARNOtoSQlite;
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("members");
    const qint64 amount = argc > 2 ? QByteArray(argv[2]).toLongLong() : 0;
    RequestFailure failure = RequestFailure::None;
    if (mode == "members") {
        const int members = amount > 0 ? int(amount) : 50000;
        const QByteArray body = fixture::gzipMember("ab").repeated(members);
        const QString text = UnZIP(body, &failure);
        std::printf("members=%d body_bytes=%lld inflated_chars=%lld failure=%s\n", members,
                    qint64(body.size()), qint64(text.size()), failureName(failure));
    } else if (mode == "separators") {
        const qint64 megabytes = amount > 0 ? amount : 250;
        QByteArray plain = "u1";
        plain.append(QByteArray(megabytes * 1000000, '\x01'));
        const QByteArray body = fixture::gzipMember(plain);
        plain = QByteArray();
        const QString reply = UnZIP(body, &failure);
        const qsizetype tables = TableNames(reply).size();
        const qsizetype fields = ServerFieldNames(reply).size();
        const qsizetype widest = WidestRecord(reply);
        std::printf("body_bytes=%lld reply_chars=%lld failure=%s tables=%lld fields=%lld widest_record=%lld\n",
                    qint64(body.size()), qint64(reply.size()), failureName(failure), qint64(tables),
                    qint64(fields), qint64(widest));
    } else {
        std::fprintf(stderr, "usage: bench_varnoreply members [count] | separators [megabytes]\n");
        return 2;
    }
    std::printf("peak_kb=%lld hwm_kb=%lld\n", fixture::memoryKb("VmPeak:"), fixture::memoryKb("VmHWM:"));
    return 0;
}
