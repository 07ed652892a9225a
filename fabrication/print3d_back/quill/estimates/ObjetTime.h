#pragma once
// quill::objet::ObjetTime: the print time of an Objet printer: passes of
// the print head over 100 height bands and seven strips across the fixed
// tray, counted on the front and side outlines of the part with the support
// filled in under its overhangs.

#include "quill/Ref.h"
#include "quill/Rotation.h"
#include "quill/Vector.h"

#include <vector>

namespace quill {

class Printer;
class TriMesh;

namespace objet {

/// The tray every Objet printer is estimated on (its own bed plays no part).
extern const Vector<double, 3> tray;
constexpr int bands = 100;
constexpr double band_height = 2.0;

/// The constants of one print quality, in seconds: A once, B per strip step
/// per unit of band height, C per unit of pass length per unit of band
/// height, D per unit of printed height, E the first band's extra height.
struct Quality
{
    double A, B, C, D, E;
};
extern const Quality qualities[3];

class ObjetTime
{
public:
    /// Reads the print quality (its error when unknown) and gives the mesh
    /// fresh face normals (and vertex normals when it has them).
    ObjetTime(const Printer& printer, const Ref<TriMesh>& mesh, bool strict, const std::vector<double>* copies);

    double operator()(const Rotation& q, double s) const;

    int quality() const { return m_quality; }
    /// The time of a full tray, the unit of the misfit penalty.
    double full_time() const { return m_full_time; }

private:
    Ref<TriMesh> m_mesh;
    int m_quality;
    double m_first_band;
    double m_full_time;
    bool m_strict;
    const std::vector<double>* m_copies;
};

}  // namespace objet
}  // namespace quill
