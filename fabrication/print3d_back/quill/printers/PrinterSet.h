#pragma once
// quill::PrinterSet: the printers a user can print on, held by name, read from
// and written to a printers file (JSON), with the six built-in printers as the
// fallback whenever the file cannot be read.

#include "quill/Object.h"
#include "quill/Ref.h"
#include "quill/Vector.h"
#include "quill/printers/Printer.h"

#include <boost/unordered_map.hpp>

#include <iosfwd>
#include <string>
#include <vector>

namespace quill {

class PrinterSet : public Object
{
public:
    QUILL_DECLARE_TYPE(PrinterSet);

    ~PrinterSet() override;

    /// Replaces the content with the printers of a printers file. A stream
    /// that is not good: std::runtime_error "cannot read printers from
    /// stream"; a document that is not an array: "while reading printers:
    /// expected array"; a value of the wrong kind: "value type is N not M"; a
    /// bed extent of 0 or less is refused. Printers read before a failure stay.
    void read(std::istream& in);
    void read(const std::string& path);
    /// Writes the set as a printers file (keys in alphabetical order).
    void write(std::ostream& out, bool pretty) const;
    /// As above, into a file that is replaced only once the whole set was
    /// written; quill::IOError when the file cannot be written.
    void write(const std::string& path, bool pretty) const;

    /// The printer of that name; std::runtime_error
    /// "PrinterSet::get: No 'NAME' printer found" when there is none.
    Printer& get(const std::string& name) const;
    std::vector<std::string> all_names() const;

    /// A printer of technology "extrusion" or "objet" with its technology's
    /// settings and starter materials, its bed offset bed_size times
    /// bed_offset_factor component by component. False, and nothing changes,
    /// for a present name or another technology.
    bool add_printer(const std::string& name, const std::string& technology, const Vector<double, 3>& bed_size,
                     const Vector<double, 3>& bed_offset_factor, double thin_threshold, double extrusion_width,
                     double layer_height_fraction);
    /// An extrusion printer with the ABS and PLA catalogue; false for a
    /// present name.
    bool add_extrusion_printer(const std::string& name, const Vector<double, 3>& bed_size, bool with_abs,
                               bool with_pla, const std::string& bed_mesh_file, double extrusion_width,
                               double layer_height_fraction, double height_term);
    /// Sets the wall threshold, the bed size and the bed offset; false for a
    /// name the set does not hold.
    bool update_printer_parameters(const std::string& name, const Vector<double, 3>& bed_size,
                                   const Vector<double, 3>& bed_offset_factor, double thin_threshold);
    bool delete_printer(const std::string& name);
    /// Adds the six built-in printers whose names are not present.
    void add_builtin_printers();

    boost::unordered_map<std::string, Ref<Printer>> printers;

protected:
    /// The built-in printers.
    PrinterSet();
    /// The printers of the file at `path`. When it cannot be read the failure
    /// is reported as a warning naming the file, the file is kept beside
    /// itself as "<path>.unreadable" (so a later write loses nothing), and
    /// the built-in printers are added to what was read.
    explicit PrinterSet(const std::string& path);

    template <class U, class... A>
    friend Ref<U> make_ref(A&&... args);
};

/// A complete extrusion printer: fixed process settings, a bed centred on the
/// origin in x and y, and the ABS (27) and PLA (7) catalogue as asked.
Ref<Printer> make_extrusion_printer(const std::string& name, const Vector<double, 3>& bed_size,
                                    const std::string& bed_mesh_file, double extrusion_width,
                                    double layer_height_fraction, double extrusion_height_over_width, bool with_abs,
                                    bool with_pla);

}  // namespace quill
