/*
 * Fetches one URL with curl into a file, within limits on time and size. Every fetch goes through
 * parseAllowed, which accepts HTTPS, or plain HTTP to a loopback host, and hands the parsed
 * address on to the transfer. curl then passes the body in chunks to writeBody, which counts them
 * in a Sink; fetchInto reads the flags left there before it looks at curl's own result code. curl
 * is initialised once, before the first transfer.
 */
#include "Download.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

#include <memory>

namespace download {
namespace {

struct CurlEasyDeleter { void operator()(CURL* h) const { curl_easy_cleanup(h); } };
struct CurlUrlDeleter { void operator()(CURLU* h) const { curl_url_cleanup(h); } };
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// curl allocates the text, so it is freed here once copied; a part the address lacks gives an
// empty string.
QString urlPart(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK)
        return {};
    const QString value = QString::fromUtf8(text);
    curl_free(text);
    return value;
}

bool isLoopbackHost(const QString& host)
{
    static const QRegularExpression ipv4Loopback(QRegularExpression::anchoredPattern(
        QStringLiteral("127(\\.(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])){3}")));
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host == QLatin1String("[::1]") || ipv4Loopback.match(host).hasMatch();
}

// Parses with curl's own parser, so that the address we judge is the address curl fetches.
// Returns the parsed address with the one scheme it may be fetched with, or null.
CurlUrl parseAllowed(const QString& url, QByteArray& scheme)
{
    CurlUrl parsed(curl_url());
    // With no flag set to guess it, a URL that lacks its scheme is refused.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.toUtf8().constData(), 0) != CURLUE_OK)
        return nullptr;
    scheme = urlPart(parsed.get(), CURLUPART_SCHEME).toLower().toLatin1();
    if (scheme == "https")
        return parsed;
    if (scheme == "http" && isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST)))
        return parsed;
    return nullptr;
}

// The two flags exist because curl reports either stop as the same write error.
struct Sink {
    QIODevice* file;
    qint64 maxBytes;
    qint64 written = 0;
    bool tooLong = false;
    bool writeFailed = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<Sink*>(userData);
    const qint64 length = qint64(size * count);
    // With maxBytes 10 and 8 written, a chunk of 2 fits, but one of 3 is refused whole. The
    // default maximum of 0 refuses any body that is not empty.
    if (sink->written + length > sink->maxBytes) {
        sink->tooLong = true;
        return 0;   // makes curl abort the transfer
    }
    if (sink->file->write(data, length) != length) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += length;
    return size_t(length);
}

bool curlReady()
{
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

} // namespace

bool isAllowedAddress(const QString& url)
{
    QByteArray scheme;
    return parseAllowed(url, scheme) != nullptr;
}

Result fetchToFile(const QString& url, const QString& path, const Limits& limits)
{
    // Checked before opening, since Truncate would empty an existing file even for a refused
    // address.
    if (!isAllowedAddress(url))
        return {QStringLiteral("The address %1 is not an HTTPS address.").arg(url)};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {QStringLiteral("%1: %2").arg(path, file.errorString())};
    return fetchInto(url, file, limits);
}

Result fetchInto(const QString& url, QFileDevice& file, const Limits& limits)
{
    QByteArray scheme;
    const CurlUrl parsed = parseAllowed(url, scheme);
    if (!parsed)
        return {QStringLiteral("The address %1 is not an HTTPS address.").arg(url)};
    if (!curlReady())
        return {QStringLiteral("The download library could not be initialised.")};

    const CurlEasy curl(curl_easy_init());
    if (!curl)
        return {QStringLiteral("The download library could not be initialised.")};
    CURL* h = curl.get();
    Sink sink{&file, limits.maxBytes};
    char errorText[CURL_ERROR_SIZE] = {};

    // The transfer uses the parsed handle itself, not the text again, so parsed must live until it
    // ends.
    curl_easy_setopt(h, CURLOPT_CURLU, parsed.get());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, scheme.constData());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // Holds also when the first address was plain HTTP on loopback.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // The program reads no environment variables, so proxy variables do not steer it either.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above is a failure, so an error page does not pass for the body.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(limits.connectTimeout.count() * 1000));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(limits.totalTimeout.count() * 1000));
    // Stops early when the server announces too long a body; writeBody catches a length that was
    // not announced.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(h);
    if (sink.tooLong || code == CURLE_FILESIZE_EXCEEDED)
        return {QStringLiteral("%1 is longer than %2 bytes.").arg(url).arg(limits.maxBytes)};
    // The file may have no name of its own (opened from a handle): the address says which.
    if (sink.writeFailed)
        return {QStringLiteral("%1: %2").arg(url, file.errorString())};
    if (code != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText)
                                            : QString::fromUtf8(curl_easy_strerror(code));
        return {QStringLiteral("%1: %2").arg(url, detail)};
    }
    // QFile buffers what it is given, so a full disk may show only here.
    if (!file.flush())
        return {QStringLiteral("%1: %2").arg(url, file.errorString())};
    return {};
}

} // namespace download
