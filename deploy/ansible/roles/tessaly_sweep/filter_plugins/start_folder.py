"""The role's one filter: a path on the controller as the operator means it.

ansible-playbook looks a relative `src` up in the role's and the playbook's folders, never
in the folder the operator started the run in; this filter takes it from there instead.
"""

import os


def from_start(path):
    """'' stays '' (not given); '~' is the operator's home; a relative path is taken from
    the folder ansible-playbook was started in, which is the controller process's own."""
    if path is None or str(path) == "":
        return ""
    return os.path.abspath(os.path.expanduser(str(path)))


class FilterModule:  # pylint: disable=too-few-public-methods
    """Ansible's entry point for the filter."""

    def filters(self):
        return {"tessaly_sweep_from_start": from_start}
