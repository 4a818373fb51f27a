// A thread of its own that runs one task at a time on request, for tests of
// per-thread state (a hold taken on one thread and released on another).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Worker {
public:
  Worker() : m_Thread([this] { Loop(); }) {}
  ~Worker() {
    {
      std::lock_guard guard(m_Lock);
      m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
  }
  Worker(const Worker &) = delete;
  Worker &operator=(const Worker &) = delete;

  // Runs task on the worker's thread and waits until it is done.
  void Run(std::function<void()> task) {
    std::unique_lock guard(m_Lock);
    m_Task = std::move(task);
    m_Wake.notify_all();
    m_Wake.wait(guard, [this] { return !m_Task; });
  }
  std::thread::id Id() const { return m_Thread.get_id(); }

private:
  void Loop() {
    std::unique_lock guard(m_Lock);
    for (;;) {
      m_Wake.wait(guard, [this] { return m_Stop || m_Task; });
      if (m_Task) {
        m_Task();
        m_Task = nullptr;
        m_Wake.notify_all();
      } else if (m_Stop) {
        return;
      }
    }
  }

  std::mutex m_Lock;
  std::condition_variable m_Wake;
  std::function<void()> m_Task;
  bool m_Stop = false;
  std::thread m_Thread; // last: starts once the members above exist
};
