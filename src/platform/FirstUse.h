#pragma once
// FirstUse<T>: an object made the first time it is asked for, not before. The main window and
// its command classes keep their dialogs in these, so that start-up builds none of them and a
// dialog (with its grids and the reference tables it reads) costs nothing until its command runs.
// The holder is the one owner of what it made: it deletes the object when it goes (or on destroy()).
// A dialog parented to a window that the window deleted first is not deleted twice: a QObject is
// followed by a guarded pointer. Holders of one owner go in the reverse order of their declaration,
// so a dialog that uses another is declared after it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

namespace kelvara {

template <class T>
class FirstUse {
public:
    FirstUse() = default;
    explicit FirstUse(std::function<T *()> make) { setMaker(std::move(make)); }
    ~FirstUse() { destroy(); }
    FirstUse(const FirstUse &) = delete;
    FirstUse &operator=(const FirstUse &) = delete;

    // Where the maker is set, T is complete: there it is learnt whether a parent may delete the object.
    void setMaker(std::function<T *()> make)
    {
        m_make = [this, make = std::move(make)]() -> T * {
            T *object = make();
            if constexpr (std::is_base_of_v<QObject, T>)
                m_guard = object;
            else
                m_unguarded = true;
            return object;
        };
    }

    // The object, made now if it was not yet.
    T *get() const
    {
        // a maker that asks for its own object while making it gets null, not a second one
        if (!alive() && m_make && !m_making) {
            m_making = true;
            m_object = m_make();
            m_making = false;
        }
        return alive() ? m_object : nullptr;
    }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }

    // The object if it has been made; null otherwise (nothing is made by asking).
    T *ifMade() const { return alive() ? m_object : nullptr; }

    // Deletes the object if it was made; a later get() makes a new one.
    void destroy()
    {
        if (alive())
            delete m_object;
        m_object = nullptr;
    }

private:
    // false once a QObject was deleted by its parent
    bool alive() const { return m_object && (m_unguarded || m_guard); }

    std::function<T *()> m_make;
    mutable T *m_object = nullptr;
    mutable QPointer<QObject> m_guard;
    mutable bool m_unguarded = false;   // not a QObject: only this holder deletes it
    mutable bool m_making = false;
};

}   // namespace kelvara
