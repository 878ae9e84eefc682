"""Loads a sibling picture script as a module: their file names have hyphens, so `import`
cannot name them."""
import importlib.machinery
import os
import types

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, file):
    path = os.path.join(HERE, file)
    module = types.ModuleType(name)
    module.__file__ = path
    importlib.machinery.SourceFileLoader(name, path).exec_module(module)
    return module
