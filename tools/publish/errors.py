"""The one failure the publishing steps report: a message for the person publishing."""


class PublishError(Exception):
    pass
