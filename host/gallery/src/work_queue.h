#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace host::gallery {

// Jobs handed from one reader to the workers; a full queue makes the reader wait, so that
// no more than `capacity` members are held in memory at once. A waiting reader is woken
// once the queue is half empty, not at every job taken, so that it fills the queue in one
// go instead of trading a wake-up with a worker for every job.
template <typename Job>
class WorkQueue {
 public:
  explicit WorkQueue(size_t capacity) : capacity_(capacity) {}

  void Push(Job job) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] { return jobs_.size() < capacity_; });
    jobs_.push_back(std::move(job));
    notEmpty_.notify_one();
  }

  // No more jobs come; workers end once the queue is empty.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    notEmpty_.notify_all();
  }

  std::optional<Job> Pop() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
    if (jobs_.empty()) return std::nullopt;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    if (jobs_.size() <= capacity_ / 2) notFull_.notify_one();
    return job;
  }

 private:
  const size_t capacity_;
  std::deque<Job> jobs_;
  bool closed_ = false;
  std::mutex mutex_;
  std::condition_variable notFull_;
  std::condition_variable notEmpty_;
};

}  // namespace host::gallery
