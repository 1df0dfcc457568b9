#include "rules/chess/Clock.h"

#include <algorithm>

namespace MultiPlayerChess {

Clock::Clock(double timeSeconds) : m_WhiteTime(timeSeconds), m_BlackTime(timeSeconds) {}

void Clock::SwitchPlayer(double serverTime) {
    if (!m_Running) {
        return;
    }
    if (m_CurrentPlayer == Color::None) {
        m_CurrentPlayer = Color::Black;
    } else {
        double& onMove = m_CurrentPlayer == Color::White ? m_WhiteTime : m_BlackTime;
        onMove -= serverTime - m_LastSwitchServerTime;
        m_CurrentPlayer = m_CurrentPlayer == Color::White ? Color::Black : Color::White;
    }
    m_WhiteTime = std::max(0.0, m_WhiteTime);
    m_BlackTime = std::max(0.0, m_BlackTime);
    m_LastSwitchServerTime = serverTime;
}

float Clock::GetTime(Color color, double serverTime) const {
    const float elapsed = (m_Running && color == m_CurrentPlayer)
                              ? static_cast<float>(serverTime - m_LastSwitchServerTime)
                              : 0.0f;
    const double left = color == Color::White ? m_WhiteTime : m_BlackTime;
    return std::max(0.0f, static_cast<float>(left) - elapsed);
}

void Clock::Stop() {
    m_Running = false;
}

}  // namespace MultiPlayerChess
