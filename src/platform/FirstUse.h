#pragma once
// FirstUse<T>: an object made the first time it is asked for, not before. The main window and
// its command classes keep their dialogs in these, so that start-up builds none of them and a
// dialog (with its grids and the reference tables it reads) costs nothing until its command runs.
// The holder owns what it made only through destroy(): a dialog parented to a window is also
// deleted with it, so the owner destroys its dialogs first, in the order they depend on each other.

#include <functional>
#include <utility>

namespace kelvara {

template <class T>
class FirstUse {
public:
    FirstUse() = default;
    explicit FirstUse(std::function<T *()> make) : m_make(std::move(make)) {}
    FirstUse(const FirstUse &) = delete;
    FirstUse &operator=(const FirstUse &) = delete;

    void setMaker(std::function<T *()> make) { m_make = std::move(make); }

    // The object, made now if it was not yet.
    T *get() const
    {
        // a maker that asks for its own object while making it gets null, not a second one
        if (!m_object && m_make && !m_making) {
            m_making = true;
            m_object = m_make();
            m_making = false;
        }
        return m_object;
    }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }

    // The object if it has been made; null otherwise (nothing is made by asking).
    T *ifMade() const { return m_object; }

    // Deletes the object if it was made; a later get() makes a new one.
    void destroy()
    {
        delete m_object;
        m_object = nullptr;
    }

private:
    std::function<T *()> m_make;
    mutable T *m_object = nullptr;
    mutable bool m_making = false;
};

} // namespace kelvara
