#pragma once

#include <QString>

namespace tramora {

// A bar for long work with a button that asks it to stop. The windows show it over the tab
// that started the work; tests record it and press the button when they choose.
class ProgressDisplay
{
public:
    virtual ~ProgressDisplay() = default;

    // Work of total steps begins; 0 while the total is not known yet.
    virtual void begin(const QString &label, qint64 total) = 0;
    virtual void advance(qint64 done, qint64 total) = 0;
    // Whether the button was pressed since begin().
    virtual bool cancelRequested() const = 0;
    virtual void end() = 0;
};

} // namespace tramora
