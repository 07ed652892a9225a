// Topology edits of polymesh_t: collapsing short edges, dissolving edges
// between parallel faces, and splicing out vertices that only two faces share.
// Removed objects are unlinked first and kept in `deleted` until the public
// operation ends, so a walk over a snapshot of the half-edges stays safe.

#include <algorithm>
#include <stdexcept>

#include "fab/plate/polymesh.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

/// The half-edges in ascending id order: every edit walks them so, which
/// makes its result independent of where the objects sit in memory.
std::vector<pm_edge_t*> edges_by_id(const pm_edge_set& set)
{
    std::vector<pm_edge_t*> v(set.begin(), set.end());
    std::sort(v.begin(), v.end(), [](const pm_edge_t* a, const pm_edge_t* b) { return a->id < b->id; });
    return v;
}

void replace_entry(pm_face_t* face, const pm_edge_t* old_entry, pm_edge_t* new_entry)
{
    for (pm_edge_t*& l : face->loops)
        if (l == old_entry) {
            l = new_entry;
            return;
        }
}

}  // namespace

void polymesh_t::collapse_halfedge(pm_edge_t* p)
{
    edges.erase(p);
    discard(p);
    p->prev->next = p->next;
    p->next->prev = p->prev;
    pm_face_t* F = p->face;
    replace_entry(F, p, p->next);
    for (std::size_t i = 0; i < F->loops.size(); ++i) {
        pm_edge_t* edge0 = F->loops[i];
        pm_edge_t* edge1 = edge0->next;
        QUILL_ASSERT("quillfab::polymesh_t::collapse_halfedge", edge0 != edge1);
        if (edge1->next != edge0) continue;
        if (F->loops.size() > 1) throw std::runtime_error("polymesh_t: Trying to collapse a face with holes");
        faces.erase(F);
        edges.erase(edge0);
        edges.erase(edge1);
        discard(F);
        discard(edge0);
        discard(edge1);
        edge0->reverse->reverse = edge1->reverse;
        edge1->reverse->reverse = edge0->reverse;
        break;
    }
}

void polymesh_t::collapse_edge(pm_edge_t* p)
{
    const vec3 a = points.at(p->point);
    const vec3 b = points.at(p->next->point);
    const vec3 mid = (a + b) / 2.0;
    points[p->point] = mid;
    points[p->next->point] = mid;
    pm_edge_t* q = p->reverse;
    collapse_halfedge(p);
    if (!deleted.count(q)) collapse_halfedge(q);
}

int polymesh_t::collapse_short_edges(double length)
{
    compute_points();
    int count = 0;
    for (;;) {
        int pass = 0;
        for (pm_edge_t* e : edges_by_id(edges)) {
            if (deleted.count(e)) continue;
            const vec3 a = points.at(e->point);
            const vec3 b = points.at(e->next->point);
            if ((b - a).squared_length() <= length * length) {
                collapse_edge(e);
                ++pass;
            }
        }
        count += pass;
        if (!pass) break;
    }
    purge_deleted();
    splice_two_plane_vertices();
    purge_deleted();
    return count;
}

int polymesh_t::merge_adjacent_parallel_faces(double tolerance)
{
    int count = 0;
    for (pm_edge_t* p : edges_by_id(edges)) {
        pm_edge_t* q = p->reverse;
        // Each edge once, from its half-edge of smaller id (never by address).
        if (deleted.count(p) || p->id > q->id) continue;
        pm_face_t* A = p->face;
        pm_face_t* B = q->face;
        if (A == B) continue;  // both sides already one face: nothing to dissolve
        const vec3 nA = A->plane.n.unit_vector();
        const vec3 nB = B->plane.n.unit_vector();
        if (!((nB - nA).squared_length() < tolerance * tolerance)) continue;
        ++count;
        // Join the two loops across the edge: A's loop leaves p.prev into
        // q.next, and B's leaves q.prev into p.next.
        pm_edge_t* pp = p->prev;
        pm_edge_t* pn = p->next;
        pm_edge_t* qp = q->prev;
        pm_edge_t* qn = q->next;
        pp->next = qn;
        qn->prev = pp;
        qp->next = pn;
        pn->prev = qp;
        replace_entry(A, p, pn);
        replace_entry(B, q, qn);
        for (pm_edge_t* entry : B->loops) {
            bool holds_a = false;
            pm_edge_t* e = entry;
            do {
                if (e->face == A) holds_a = true;
                e->face = A;
                e = e->next;
            } while (e != entry);
            if (!holds_a) A->loops.push_back(entry);
        }
        A->plane.n += B->plane.n;
        faces.erase(B);
        edges.erase(p);
        edges.erase(q);
        discard(B);
        discard(p);
        discard(q);
        // A side that met the other along consecutive edges is left with a
        // spike (a half-edge followed by its own reverse); take it out.
        for (bool again = true; again;) {
            again = false;
            for (pm_edge_t* entry : std::vector<pm_edge_t*>(A->loops)) {
                pm_edge_t* e = entry;
                do {
                    if (e->next == e->reverse && e->next != e) {
                        pm_edge_t* r = e->reverse;
                        pm_edge_t* before = e->prev;
                        pm_edge_t* after = r->next;
                        before->next = after;
                        after->prev = before;
                        replace_entry(A, e, before);
                        replace_entry(A, r, before);
                        edges.erase(e);
                        edges.erase(r);
                        discard(e);
                        discard(r);
                        again = true;
                        break;
                    }
                    e = e->next;
                } while (e != entry);
                if (again) break;
            }
        }
    }
    for (pm_face_t* f : faces) f->plane.n = f->plane.n.unit_vector();
    purge_deleted();
    splice_two_plane_vertices();
    purge_deleted();
    return count;
}

int polymesh_t::splice_two_plane_vertices()
{
    int count = 0;
    for (pm_edge_t* e : edges_by_id(edges)) {
        if (deleted.count(e)) continue;
        pm_edge_t* g = e->reverse->next;  // the other half-edge leaving e's start
        if (g == e || g->reverse->next != e) continue;
        // e's start is met by two faces only: e.prev is g.reverse. Drop the
        // vertex: e.prev runs on to e's end, e.reverse on to g's end.
        pm_edge_t* a = e->prev;
        pm_edge_t* b = e->reverse;
        if (a != g->reverse || a == e || b == g) continue;
        // Never leave a loop of fewer than three half-edges.
        if (e->next->next == a || g->next->next == b) continue;
        a->next = e->next;
        e->next->prev = a;
        b->next = g->next;
        g->next->prev = b;
        a->reverse = b;
        b->reverse = a;
        replace_entry(e->face, e, a);
        replace_entry(g->face, g, b);
        edges.erase(e);
        edges.erase(g);
        discard(e);
        discard(g);
        ++count;
    }
    if (count) points.clear();
    return count;
}

void polymesh_t::discard(pm_face_t* f)
{
    if (deleted.insert(f).second) m_dead_faces.push_back(f);
}

void polymesh_t::discard(pm_edge_t* e)
{
    if (deleted.insert(e).second) m_dead_edges.push_back(e);
}

void polymesh_t::purge_deleted()
{
    for (pm_edge_t* e : m_dead_edges) delete e;
    for (pm_face_t* f : m_dead_faces) delete f;
    m_dead_edges.clear();
    m_dead_faces.clear();
    deleted.clear();
    points.clear();
}

}  // namespace quillfab
