#pragma once

#include "common/MessageBoxes.h"

namespace tramora {

class History;

// Boxes that nobody is there to answer go to the history instead, under the program's name:
// in automatic mode the office must go on without a click.
class HistoryNotices final : public MessageBoxes
{
public:
    HistoryNotices(History &history, QString programName);

    void error(const QString &text) override;
    void information(const QString &text) override;
    // Nobody says yes.
    bool confirmation(const QString &text) override;

private:
    void note(const QString &text);

    History &m_history;
    QString m_programName;
};

} // namespace tramora
