#pragma once
// quillfab::run_folder_t: the files of one fabstyle run, written into a
// fresh folder inside the output folder and moved out only when the run
// succeeded, so that a failed run leaves the output folder as it was and a
// run that succeeded leaves only its own files of that kind there: an
// earlier run's files of the mesh that this run does not write again but
// that belong to one of its series (the same name but for the page number
// or the page format: STEM-7.eps beside this run's STEM-0.eps .. STEM-3.eps,
// STEM-sheets-0.eps beside STEM-sheets-0.pdf) are removed. Files of other
// styles and of other meshes, and every other file, are not touched.
// While the run lives it holds a lock on a file in its folder (released by
// the system however the run ends): a run that starts removes the folders
// that earlier runs left when they were killed, those whose lock no process
// holds (or that a run killed before it could lock it left empty), and
// leaves the folders of runs still going, and whatever no run made, alone.
// A run killed while it moved its files into the output folder is undone
// first: what it had moved in is taken out and what it had set aside is put
// back, so that the output folder holds the earlier run's files as they
// were (or, for a run killed once it had put away its record of the moves,
// all of that run's own). A run's folder is removed with its lock file last,
// so that a run killed while it removes its folder, or a killed run's, leaves
// the rest locked by no process (or an empty folder) for the next run; a run
// folder without a lock file that still holds what a run sets aside, as an
// earlier fabstyle left one it was killed removing, is removed too.

#include <string>
#include <vector>

namespace quillfab {

class run_folder_t
{
public:
    /// Removes the folders of runs that were killed in the output folder,
    /// undoing the moves of one killed while it moved its files out, then
    /// makes the run's folder there and locks it; throws
    /// std::runtime_error, with the system's reason, when it cannot.
    run_folder_t(const std::string& output_folder, const std::string& stem);
    /// Removes whatever the run's folder still holds, then its lock file and
    /// the folder, then lets go of the lock.
    ~run_folder_t();
    run_folder_t(const run_folder_t&) = delete;
    run_folder_t& operator=(const run_folder_t&) = delete;

    /// Where the style writes.
    const std::string& path() const { return m_path; }

    /// The names of the files the run has written, sorted (its lock apart).
    std::vector<std::string> files() const;

    /// Moves the run's files into the output folder, replacing files of the
    /// same names, and removes the earlier run's other files. Every
    /// destination is checked first (a folder of a file's name, or another
    /// user's file in a folder with the sticky bit, is not replaced); a move
    /// that fails then undoes the moves before it. Throws std::runtime_error,
    /// naming the file and the reason, when the output folder keeps its
    /// earlier files.
    void commit();

private:
    std::string m_output;
    std::string m_stem;
    std::string m_path;
    int m_lock = -1;
};

}  // namespace quillfab
