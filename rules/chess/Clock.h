#pragma once

#include "rules/chess/Chessboard.h"

namespace MultiPlayerChess {

// The chess clock of a match. It never reads a clock of its own: every operation gets the room service's
// synchronised server time, so both devices, fed the same readings, hold the same times.
class Clock {
public:
    explicit Clock(double timeSeconds);

    // Hands the move to the other side, charging the side on move for the time since the last switch. The
    // first switch (White's first move) costs nothing and starts Black's time.
    void SwitchPlayer(double serverTime);
    // The remaining time of a side, never below 0.
    float GetTime(Color color, double serverTime) const;
    // Later switches do nothing and no more time is charged on reading.
    void Stop();

    Color CurrentPlayer() const { return m_CurrentPlayer; }
    bool Running() const { return m_Running; }

private:
    Color m_CurrentPlayer = Color::None;
    bool m_Running = true;
    double m_LastSwitchServerTime = 0;
    double m_WhiteTime;
    double m_BlackTime;
};

}  // namespace MultiPlayerChess
