// The diagnostics report over whatever the service sends: it is built whatever the document's
// members hold, names every member it cannot read, and passes no control character of the
// service's to the terminal. Input: a byte of switches (bit 0: the service answered; bit 1: a
// status is known), then text whose lines are, in turn, the service's document (JSON) and then
// the app log's, the service's error output's and the status's texts, and a secret to hide.

#include "fuzz_support.h"
#include "platform/app_log.h"
#include "platform/diagnostics.h"

#include <QJsonDocument>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t switches = data[0];
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype firstBreak = rest.indexOf('\n');
    const QByteArrayView json = firstBreak < 0 ? rest : rest.first(firstBreak);
    const QStringList texts = firstBreak < 0
                                  ? QStringList()
                                  : QString::fromUtf8(rest.sliced(firstBreak + 1)).split(u'\x1e');

    DiagnosticsInputs in;
    in.now = fuzzNow();
    in.labels = {QStringLiteral("Linux"), QStringLiteral("Processor"), bool(switches & 4)};
    in.appVersion = texts.value(0);
    in.osVersion = texts.value(1);
    in.micStatus = texts.value(2);
    in.workerRestarts = switches >> 3;
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toByteArray());
    if (switches & 1)
        in.document = parsed.object();
    else
        in.error = texts.value(3);
    in.appLog = texts.mid(4, 8);
    in.serviceErrorTail = texts.mid(12, 8);
    if (switches & 2)
        in.status = DiagnosticsStatus{
            texts.value(20),
            DiagnosticsStatus::Verdict{texts.value(21), texts.value(22), texts.mid(23, 4)}};

    const QString report = buildDiagnostics(in);
    require(report.startsWith(QStringLiteral("Tessil diagnostics\n")), "the report has its title",
            report.left(200));
    // As `tessil --diagnostics` prints it: redacted, with the service's token among the secrets.
    AppLog log(std::nullopt, SystemClock::instance(), AppLog::defaultSizeLimit,
               QStringLiteral("/home/sam"));
    log.addSecret(texts.value(27));
    for (const QString& text : {report, log.redact(report)})
        for (const QChar c : text)
            require(c == u'\n' || c == u'\t' ||
                        (c >= u' ' && c != u'\x7f' && !(c >= u'\x80' && c <= u'\x9f') &&
                         c != u'\u2028' && c != u'\u2029'),
                    "no control character reaches the report",
                    QStringLiteral("U+%1").arg(int(c.unicode()), 4, 16, QChar(u'0')));
    if (in.document)
        for (const QString& unread : unreadableMembers(*in.document))
            require(report.contains(unread), "a member that cannot be read is named", unread);
    return 0;
}
