/*
 * Runs the saver program as a child process and gathers its output as lines. Both waitForLine and
 * finish fill the same list, which messages then filters, so start must come first.
 */
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <memory>

// REL_SAVER is the path of the rel_saver program, defined by the suite that includes this.
// A saver process (rel_saver) and what it printed.
struct Saver {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QStringList lines;

    void start(const QStringList& arguments, const QProcessEnvironment& environment)
    {
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(REL_SAVER), arguments);
    }
    void read()
    {
        // A line still being written stays in the process's buffer until its newline arrives;
        // chopped(1) then drops that newline.
        while (process->canReadLine())
            lines << QString::fromUtf8(process->readLine()).chopped(1);
    }
    bool waitForLine(const QString& line, int ms = 60000)
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            read();
            if (lines.contains(line))
                return true;
            if (process->state() == QProcess::NotRunning)
                return false;
            process->waitForReadyRead(50);
        }
        return false;
    }
    bool finish(int ms = 90000)
    {
        const bool done = process->waitForFinished(ms);
        process->setReadChannel(QProcess::StandardOutput);
        // Output that read() already took is dropped here, so after an earlier waitForLine the
        // list holds only what came later.
        lines.clear();
        const QString all = QString::fromUtf8(process->readAllStandardOutput());
        lines = all.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return done;
    }
    // The prefix "message" plus its tab is 8 characters, so "message<TAB>Hi" yields "Hi".
    QStringList messages() const
    {
        QStringList texts;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("message\t")))
                texts << line.mid(8);
        return texts;
    }
};
